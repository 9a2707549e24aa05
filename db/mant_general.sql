/* The maintenance console's own tables in the general database. The suite's
   tables are never altered: what the console keeps lives here, under the
   prefix MANT_. The console creates them itself, only after the
   administrator agrees, from this very script (it is built into the
   program); nothing is granted to PUBLIC, so only their owner and the
   server's administrators can read or write them.

   Incompatible duties: a rule names two or more sets of options ("sides")
   that one user must not hold together in one company. An option is kept
   by its module and number, as ACCESO_USUARIO keeps it. */
CREATE TABLE MANT_REGLAS (
    REGLA_ID    INTEGER NOT NULL PRIMARY KEY,
    NOMBRE      VARCHAR(60) NOT NULL,
    DESCRIPCION VARCHAR(250),
    CREADA_POR  VARCHAR(31),
    CREADA_EN   TIMESTAMP
);
CREATE TABLE MANT_REGLAS_OPCIONES (
    REGLA_ID INTEGER NOT NULL,
    LADO     SMALLINT NOT NULL,
    MODULO   VARCHAR(20) NOT NULL,
    OPCION   INTEGER NOT NULL,
    CONSTRAINT PK_MANT_REGLAS_OPCIONES PRIMARY KEY (REGLA_ID, LADO, MODULO, OPCION),
    CONSTRAINT FK_MANT_REGLAS_OPCIONES FOREIGN KEY (REGLA_ID) REFERENCES MANT_REGLAS (REGLA_ID)
        ON DELETE CASCADE
);

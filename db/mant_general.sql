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

/* The change log: each write the console makes to who may enter and what
   they may do, kept in the database where the change happens and in the
   same transaction as the change. FECHA is the server's time, USUARIO who
   acted (the login user), ESTACION the workstation, TIPO and OBJETO what
   changed, ANTES and DESPUES its value before and after (never a password).
   The rows form a chain: HASH is the SHA-256 of the row's content and of
   HASH_ANTERIOR, the HASH of the row before it. MANT_BITACORA_CABEZA holds
   the number and HASH of the last row; every writer updates it in its
   transaction, so writers take turns and the chain never forks. */
CREATE TABLE MANT_BITACORA (
    BITA_ID       BIGINT NOT NULL PRIMARY KEY,
    FECHA         TIMESTAMP NOT NULL,
    USUARIO       VARCHAR(31) CHARACTER SET UTF8 NOT NULL,
    ESTACION      VARCHAR(100) CHARACTER SET UTF8,
    COMPANIA      VARCHAR(3) CHARACTER SET UTF8,
    TIPO          VARCHAR(30) CHARACTER SET UTF8 NOT NULL,
    AFECTADO      VARCHAR(31) CHARACTER SET UTF8,
    OBJETO        VARCHAR(200) CHARACTER SET UTF8,
    ANTES         VARCHAR(4000) CHARACTER SET UTF8,
    DESPUES       VARCHAR(4000) CHARACTER SET UTF8,
    HASH_ANTERIOR VARCHAR(64) CHARACTER SET ASCII NOT NULL,
    HASH          VARCHAR(64) CHARACTER SET ASCII NOT NULL
);
CREATE INDEX MANT_BITACORA_FECHA ON MANT_BITACORA (FECHA);
CREATE TABLE MANT_BITACORA_CABEZA (
    UNICA     SMALLINT NOT NULL PRIMARY KEY,
    ULTIMO_ID BIGINT NOT NULL,
    HASH      VARCHAR(64) CHARACTER SET ASCII NOT NULL
);

/* Access reviews. Each sign-off keeps who signed it, when (the server's
   time), its note, its scope (ALCANCE: a company, or empty for every
   company) and the state of access as it was read (LEIDO): in GENERAL the
   users with their administrator flag, the grants of the companies in scope
   and the server's accounts; in MANT_REVISION_COMPANIAS, for each company,
   its users' rows, their branch and their granted options, a bit per
   option of the catalogue (whose order CATALOGO fingerprints) written in
   base 64. The chain heads of the change log then (CABEZA_ID, CABEZA_HASH)
   show a log rewritten since. HUELLA is the SHA-256 of the snapshot, also
   written to the change log when the review is signed. */
CREATE TABLE MANT_REVISIONES (
    REVI_ID     INTEGER NOT NULL PRIMARY KEY,
    FECHA       TIMESTAMP NOT NULL,
    LEIDO       TIMESTAMP,
    REVISOR     VARCHAR(31) CHARACTER SET UTF8 NOT NULL,
    ESTACION    VARCHAR(100) CHARACTER SET UTF8,
    ALCANCE     VARCHAR(3) CHARACTER SET UTF8,
    NOTA        VARCHAR(2000) CHARACTER SET UTF8,
    CATALOGO    VARCHAR(64) CHARACTER SET ASCII,
    CABEZA_ID   BIGINT,
    CABEZA_HASH VARCHAR(64) CHARACTER SET ASCII,
    CUENTAS     VARCHAR(500) CHARACTER SET UTF8,
    HUELLA      VARCHAR(64) CHARACTER SET ASCII,
    GENERAL     BLOB SUB_TYPE 0
);
CREATE TABLE MANT_REVISION_COMPANIAS (
    REVI_ID     INTEGER NOT NULL,
    COMPANIA    VARCHAR(3) CHARACTER SET UTF8 NOT NULL,
    ERROR       VARCHAR(500) CHARACTER SET UTF8,
    CABEZA_ID   BIGINT,
    CABEZA_HASH VARCHAR(64) CHARACTER SET ASCII,
    ACCESOS     BLOB SUB_TYPE 0,
    CONSTRAINT PK_MANT_REVISION_COMPANIAS PRIMARY KEY (REVI_ID, COMPANIA),
    CONSTRAINT FK_MANT_REVISION_COMPANIAS FOREIGN KEY (REVI_ID) REFERENCES MANT_REVISIONES (REVI_ID)
        ON DELETE CASCADE
);

/* The seal of each sign-off (SELLO): the SHA-256 of every field of its row
   of MANT_REVISIONES, of each of its companies' rows (COMPANIAS lists them)
   and of the seal of the sign-off before it (SELLO_ANTERIOR), so that a
   review edited, a snapshot row deleted or changed, or a review taken out
   of the middle is seen. The auditor keeps the seal outside the database
   too: a review rewritten whole, seal included, no longer has it. */
CREATE TABLE MANT_REVISION_SELLOS (
    REVI_ID        INTEGER NOT NULL PRIMARY KEY,
    COMPANIAS      VARCHAR(4000) CHARACTER SET UTF8,
    SELLO_ANTERIOR VARCHAR(64) CHARACTER SET ASCII,
    SELLO          VARCHAR(64) CHARACTER SET ASCII NOT NULL
);

/* The maintenance console's own tables in each company database (the
   general database has its own script, mant_general.sql). The suite's
   tables are never altered. The console creates these itself, only after
   the administrator agrees, from this very script (it is built into the
   program); nothing is granted to PUBLIC, so only their owner and the
   server's administrators can read or write them.

   The change log: each write the console makes to who may enter and what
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

/* The maintenance console's index on the suite's rights table, in a
   company database. It is not part of the suite: the console makes it (or
   drops it, DROP INDEX MANT_ACCESO_USUARIO_SI) in each company only when
   the administrator asks for it from "Seguridad de accesos", and an
   administrator may run this script with isql-fb instead. No data and no
   column of the suite changes; the suite's programs keep working as they
   do, their saves of rights keeping one more index.

   What it is for: reading every company's granted rights visits only the
   rows that say "S" instead of the whole table (with a tenth of the rights
   granted, about a third less time for each company). */
CREATE INDEX MANT_ACCESO_USUARIO_SI ON ACCESO_USUARIO (ACUS_SI);

-- The tables of a Kastel process database the export expects to exist
-- (SQLite); Y_Location and Y_Nace are created by the export itself.
CREATE TABLE "Z_Languages" ("LangId" INTEGER, "LangName" TEXT, "LangNameLocal" TEXT, "LangNameEnglish" TEXT);
CREATE TABLE "Reference" ("ReferenceId" TEXT PRIMARY KEY, "Name" TEXT, "LastChange" TEXT, "iKind" INTEGER,
  "Description" TEXT);
CREATE TABLE "Product" ("ProductId" TEXT PRIMARY KEY, "Name" TEXT, "LastChange" TEXT, "EngName" TEXT,
  "ChemName" TEXT, "Language" INTEGER);
CREATE TABLE "Process" ("ProcessId" TEXT PRIMARY KEY, "Name" TEXT, "LastChange" TEXT, "Organization" TEXT,
  "EngName" TEXT, "Language" INTEGER, "Author" TEXT, "AllowWeb" INTEGER, "IsDummy" INTEGER, "iSpecificum" TEXT,
  "FuncUnit" REAL, "Unit" TEXT, "iProduct" TEXT, "iLocation" TEXT, "Reviewer" TEXT, "ReviewState" INTEGER,
  "Description" TEXT, "iNace" INTEGER, "ValidFrom" TEXT);
CREATE TABLE "RefLinkProcess" ("iProcess" TEXT, "iNumber" INTEGER, "iReference" TEXT);
CREATE TABLE "ProcessLinks" ("iProcessSource" TEXT, "iProcessDestination" TEXT, "iProduct" TEXT, "Factor" REAL,
  "Unit" TEXT, "iExchange" INTEGER, "iLinkKind" INTEGER, "aggregated" INTEGER, "Result" REAL);
CREATE TABLE "ProcessAttributes" ("iProcess" TEXT, "Name" TEXT, "Attribute" TEXT, "Value" TEXT, "Unit" TEXT);

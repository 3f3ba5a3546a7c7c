-- The tables of a Kastel process database the export expects to exist
-- (PostgreSQL); Y_Location and Y_Nace are created by the export itself.
CREATE TABLE "Z_Languages" ("LangId" integer, "LangName" varchar(255), "LangNameLocal" varchar(255),
  "LangNameEnglish" varchar(255));
CREATE TABLE "Reference" ("ReferenceId" varchar(38) PRIMARY KEY, "Name" varchar(255), "LastChange" timestamp,
  "iKind" integer, "Description" text);
CREATE TABLE "Product" ("ProductId" varchar(38) PRIMARY KEY, "Name" varchar(255), "LastChange" timestamp,
  "EngName" varchar(255), "ChemName" varchar(255), "Language" integer);
CREATE TABLE "Process" ("ProcessId" varchar(38) PRIMARY KEY, "Name" varchar(255), "LastChange" timestamp,
  "Organization" varchar(255), "EngName" varchar(255), "Language" integer, "Author" varchar(255),
  "AllowWeb" boolean, "IsDummy" boolean, "iSpecificum" varchar(38), "FuncUnit" double precision,
  "Unit" varchar(255), "iProduct" varchar(38), "iLocation" varchar(38), "Reviewer" varchar(255),
  "ReviewState" integer, "Description" text, "iNace" integer, "ValidFrom" varchar(255));
CREATE TABLE "RefLinkProcess" ("iProcess" varchar(38), "iNumber" integer, "iReference" varchar(38));
CREATE TABLE "ProcessLinks" ("iProcessSource" varchar(38), "iProcessDestination" varchar(38),
  "iProduct" varchar(38), "Factor" double precision, "Unit" varchar(255), "iExchange" integer,
  "iLinkKind" integer, "aggregated" boolean, "Result" double precision);
CREATE TABLE "ProcessAttributes" ("iProcess" varchar(38), "Name" varchar(255), "Attribute" text, "Value" text,
  "Unit" varchar(255));

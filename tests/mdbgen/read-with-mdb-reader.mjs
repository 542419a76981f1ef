// Prints every user table of an Access file, read with mdb-reader, as JSON. Every value is
// given as text (null for NULL) so that the caller can compare decimals, dates (JavaScript
// milliseconds) and floating-point numbers (shortest round-trip form) exactly.
// Usage: node read-with-mdb-reader.mjs FILE [PASSWORD]
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";

const [path, password] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(path), { password });

function text(value) {
  if (value === null || value === undefined) return null;
  if (value instanceof Date) return String(value.getTime());
  if (Buffer.isBuffer(value)) return value.toString("hex");
  if (typeof value === "number" && Object.is(value, -0)) return "-0";
  return String(value);
}

function dumpTable(name) {
  const table = reader.getTable(name);
  const columns = table.getColumns();
  return {
    name,
    rowCount: text(table.rowCount),
    columns: columns.map((column) => ({
      name: column.name,
      type: column.type,
      size: text(column.size),
      precision: text(column.precision),
      scale: text(column.scale),
    })),
    rows: table.getData().map((row) => columns.map((column) => text(row[column.name]))),
  };
}

process.stdout.write(
  JSON.stringify({
    password: text(reader.getPassword()),
    created: text(reader.getCreationDate()),
    tables: reader.getTableNames().map(dumpTable),
  }),
);

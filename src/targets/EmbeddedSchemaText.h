#pragma once

namespace zv {
// The SQL text of schema/zv30.sql: the stand-in 3.0 schema and its preset rows.
extern const char* const kEmbeddedSchemaText;
}

#pragma once
// SQLite functions that the rewritten dialect statements call (see
// platform/db/README.md): lastautoinc(t), dateplus(a, b), dateminus(a, b)
// and tochar(x, n). The engine's exact sum()/total() and bcdround() come
// from decimal.h.

namespace db {

class Connection;

// Registers the functions on one connection.
void registerSqlFunctions(Connection& conn);

// Makes every connection opened from now on carry the functions. Called
// once at engine start; further calls do nothing.
void registerDialect();

}  // namespace db

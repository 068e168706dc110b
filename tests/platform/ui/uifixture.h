/*
 * Builds a database in a temporary folder with one table, "lines", holding five rows, then opens a
 * query over it sorted by code for the grid and browse form tests. SetUp creates and fills the
 * table before opening the query. TearDown drops the query before closing the sessions.
 */
#pragma once
// A small folder database with a table of lines for the grid and browse
// form tests.

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sqlfunctions.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDate>

namespace uitest {

class LinesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is called again in TearDown, so each test both starts and ends with no session
        // open.
        db::Session::closeAll();
        db::registerDialect();
        db::TableDef def;
        def.name = "lines";
        def.fields << db::field("record", "AutoInc") << db::field("code", "String(10)") << db::field("name", "String(30)")
                   << db::field("area", "String(10)") << db::field("amount", "BCD(2)") << db::field("hide", "Boolean")
                   << db::field("date", "Date");
        def.indexes << db::primaryIndex("RecordID");
        db::createTable(database, def);
        // The rows mix positive, negative and large amounts and both values of hide. All five
        // share the date 5 March 2024.
        const struct {
            const char* code;
            const char* name;
            const char* area;
            double amount;
            bool hide;
        } rows[] = {
            {"A1", "Abadi Trading", "KL", 0.10, false},     {"B2", "Bintang Hardware", "PG", 0.20, true},
            {"B3", "Berjaya Stationery", "KL", -0.30, false}, {"C4", "Cahaya Printing", "JB", 1234.56, false},
            {"D5", "Delima Foods", "PG", 99.99, true},
        };
        for (const auto& r : rows) {
            db::insertRow(database, "lines", db::FieldValues{{"code", r.code}, {"name", r.name}, {"area", r.area},
                                                          {"amount", r.amount}, {"hide", r.hide}, {"date", QDate(2024, 3, 5)}});
        }
        // The query reads from the folder and not through database, and its order gives the rows
        // as A1, B2, B3, C4, D5.
        query = std::make_unique<db::Query>(tmp.path(), "select * from lines order by code");
        query->open();
        // The format is set on the opened query's field, so it can only be set after open().
        query->fieldByName("amount").setDisplayFormat("#,0.00;-#,0.00");
    }
    void TearDown() override
    {
        // The query is released first so that it does not outlive the sessions closed next.
        query.reset();
        db::Session::closeAll();
    }

    testsupport::TempFolder tmp;
    // This is declared after tmp, so tmp is constructed first and its path already exists when the
    // database is built.
    db::Database database{QString(), tmp.path()};
    std::unique_ptr<db::Query> query;
};

}  // namespace uitest

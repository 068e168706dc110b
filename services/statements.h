#pragma once
// Scope guards of the routines: a dataset closed again, the hourglass.
// (Statements on the company data: services/companydata.h.)

namespace db {
class DataSet;
}  // namespace db

namespace svc {

// Closes a dataset on leaving the scope when it was closed on entering.
class CloseIfClosed {
public:
    explicit CloseIfClosed(db::DataSet& ds);
    ~CloseIfClosed();
    CloseIfClosed(const CloseIfClosed&) = delete;
    CloseIfClosed& operator=(const CloseIfClosed&) = delete;

private:
    db::DataSet& ds_;
    bool wasOpen_;
};

// The hourglass for the scope; the cursor before is put back on leaving.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_;
    bool previous_;
};

}  // namespace svc

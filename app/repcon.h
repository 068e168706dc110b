#pragma once
// The report container TfrmRepcon: the one object that holds the report
// pipelines and templates of the program, created once at start after the
// table module and freed at exit. The report engine fills it; until then it
// is an empty object, so that the start-up keeps its order and the object's
// lifetime is already the program's.

#include <QObject>

class TfrmRepcon : public QObject {
    Q_OBJECT
public:
    explicit TfrmRepcon(QObject* Parent = nullptr);
};

extern TfrmRepcon* frmRepcon;

#include "app/repcon.h"

TfrmRepcon* frmRepcon = nullptr;

TfrmRepcon::TfrmRepcon(QObject* Parent) : QObject(Parent)
{
    setObjectName(QStringLiteral("frmRepcon"));
}

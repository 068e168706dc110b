#pragma once
// ComUtils: the data services that the rest of the program calls, as free
// functions, gathered from their topic headers.

#include "services/defaultrows.h"
#include "core/gltypes.h"
#include "services/modulerights.h"
#include "services/opentables.h"
#include "services/passwords.h"
#include "services/scratchtables.h"
#include "services/sqlrunners.h"
#include "services/companyfolder.h"
#include "services/tablerepair.h"
#include "services/tableupgrade.h"
#include "services/validation.h"

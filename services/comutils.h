#pragma once
// ComUtils: the data services that the rest of the program calls, as free
// functions, gathered from their topic headers.

#include "services/arap_posting.h"
#include "services/asset_ledger.h"
#include "services/defaultrows.h"
#include "services/gl_posting.h"
#include "core/gltypes.h"
#include "services/formats.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/modulerights.h"
#include "services/numbering.h"
#include "services/opentables.h"
#include "services/passwords.h"
#include "services/reportcontrol.h"
#include "services/scratchtables.h"
#include "services/sqlrunners.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"

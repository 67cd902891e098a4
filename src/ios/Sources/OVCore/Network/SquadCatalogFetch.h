#pragma once

#include "Tasks/SquadCatalog.h"

#include <QCoroTask>

#include <stop_token>

//! The squad templates fetched over HTTP: every file capped at 32,768 bytes, no redirect
//! followed and nothing cached or stored; as `SquadCatalog::load`, never fails.
QCoro::Task<QList<SquadTemplate>> loadSquadCatalog(std::stop_token stop = {});

#pragma once

#include "Store/SessionVault.h"

//! A session store that keeps nothing: the benchmarks hand their sessions in.
class NoVault : public SessionStorage {
public:
    QCoro::Task<> save(const AccountSession&) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
};

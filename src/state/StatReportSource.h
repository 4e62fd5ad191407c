#pragma once
// What the stats report reads of the archer and the castle. The field implements these;
// the report reaches them through TargetRef (state/UpgradeStatsTarget.h) and never
// changes anything through them.
#include "state/ArcherStatSnapshot.h"
#include "state/LifeStatSnapshot.h"

class ArcherStatReport {
public:
    virtual ~ArcherStatReport() = default;
    virtual ArcherStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const = 0;
};

class CastleStatReport {
public:
    virtual ~CastleStatReport() = default;
    virtual LifeStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const = 0;
};

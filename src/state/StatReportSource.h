#pragma once
// What the stats report reads of the archer and the castle. The field implements these
// and claims Current() while its archer or castle lives (a checked reference: none once
// the component is gone); the report never changes anything through them.
#include "state/ArcherStatSnapshot.h"
#include "state/LifeStatSnapshot.h"
#include "state/UpgradeStatsTarget.h"

class ArcherStatReport {
public:
    // The scene's archer, or none.
    static ArcherStatReport* Current() { return current_.get(); }
    virtual ~ArcherStatReport() = default;
    virtual ArcherStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const = 0;

protected:
    static void Claim(ArcherStatReport* report) { current_ = report; }

private:
    static inline TargetRef<ArcherStatReport> current_;
};

class CastleStatReport {
public:
    // The scene's castle, or none.
    static CastleStatReport* Current() { return current_.get(); }
    virtual ~CastleStatReport() = default;
    virtual LifeStatSnapshot GetStatSnapshot(bool includeTemporaryBuffs) const = 0;

protected:
    static void Claim(CastleStatReport* report) { current_ = report; }

private:
    static inline TargetRef<CastleStatReport> current_;
};

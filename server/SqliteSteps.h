// The small steps every SQLite store file takes: a statement made ready again, a
// step that says whether it ran, and a transaction that rolls back unless committed.
#pragma once

#include "server/Database.h"

namespace services {

// A statement ready for new values, whatever its last use left behind.
inline Statement& Fresh(Statement& s) { return s.Reset(); }

inline bool Ran(Statement& s) {
    s.Step();
    return s.Valid() && !s.Failed();
}

// Rolls back unless committed: every early return leaves the file as it was.
class Transaction {
public:
    Transaction(Statement& begin, Statement& commit, Statement& rollback) : commit_(commit), rollback_(rollback) {
        ok_ = Ran(Fresh(begin));
    }
    ~Transaction() {
        if (ok_ && !done_) Ran(Fresh(rollback_));
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Began() const { return ok_; }
    bool Commit() {
        done_ = Ran(Fresh(commit_));
        return done_;
    }

private:
    Statement& commit_;
    Statement& rollback_;
    bool ok_ = false;
    bool done_ = false;
};

}  // namespace services

// One row of the error table, and the table itself: for each code the
// translation keys of what went wrong, what the user can do, or a single
// self-contained message. Filled before main runs and read-only afterwards, so
// any thread may read it.
#pragma once

#include <QString>

struct ErrorInfo {
    QString code;      // empty: no row matched
    QString cause;     // first text row; may carry the extra text in "%1"
    QString solution;  // second text row
    QString info;      // the only row of a single-message code
};

constexpr int kErrorInfoRows = 29;

extern const ErrorInfo ErrorInfoTable[kErrorInfoRows];

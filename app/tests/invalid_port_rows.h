#pragma once

#include <QTest>

namespace quillpost {

// Rows of a QString column "port" that hold no port a server can listen on (1 to 65535).
inline void AddInvalidPortRows() {
    QTest::addColumn<QString>("port");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-1";
    QTest::newRow("above 65535") << "70000";
    QTest::newRow("beyond 32 bits") << "99999999999";
}

}  // namespace quillpost

#pragma once

#include <QApplication>
#include <QTest>

#include "settings/tests/temporary_home.h"

// main() of a window test: the settings store goes to a temporary home before the QApplication
// starts, so the real user's settings are never touched.
#define QUILLPOST_WIDGET_TEST_MAIN(TestClass)   \
    int main(int argc, char** argv) {           \
        const quillpost::TemporaryHome home;    \
        QApplication application(argc, argv);   \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }

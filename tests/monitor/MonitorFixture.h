#pragma once

#include "core/ProjectInc.h"
#include "monitor/Monitor.h"
#include "tests/support/TempHome.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A program directory of its own, the project information pointing at it, and monitor frames
// built there the way the main window builds them.
class MonitorFixture : public ::testing::Test
{
protected:
    MonitorFixture();
    ~MonitorFixture() override;

    void WriteIni(const QByteArray &text);
    QByteArray ReadFile(const QString &name) const;
    // Key names of a section of Tolvane.ini in file order.
    QStringList SectionKeys(const QString &section) const;
    QString IniValue(const QString &section, const QString &key) const;

    // Created, shown, active and set up; errors it raises are collected in `errors`.
    std::unique_ptr<TfrmMonitor> MakeMonitor(int tag = 0);
    // Presses a key in the frame's window as the user would.
    static void Press(TfrmMonitor &frame, int key);
    static void SetText(TfrmMonitor &frame, const QString &text);

    TempHome home;
    std::unique_ptr<TkvPrjInfo> info;
    QStringList errors;
};

// Spins the event loop until `done` holds or `timeoutMs` passed.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000);
// Pixels of one colour in a widget's current look.
int CountPixels(QWidget *widget, QRgb colour);

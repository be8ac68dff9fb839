/*
 * Tests TApdSLController, which turns a port's data traffic, modem lines and error and break
 * counters into eight lights and reports each change through LightChanged. Two tests use a real
 * TApdComPort on the fixture's pty. The third uses ScriptedPort, whose lines and counters are
 * plain fields the test flips; that port emits nothing, so those changes can only reach the lights
 * through the event loop. The other checks wait with WaitFor as well. ExpectOnlyChanges checks
 * that no light reports the same state twice in a row.
 */
#include "ports/StatusLightController.h"

#include "ports/SerialPort.h"
#include "tests/ports/SerialFixture.h"

#include <algorithm>

namespace {

// A port whose modem lines and counters the test sets.
class ScriptedPort : public TApdCustomComPort
{
public:
    using TApdCustomComPort::TApdCustomComPort;

    // Always open and never has data. Only the modem-line and counter getters report anything,
    // taken from the public fields below.
    bool Open() const override { return true; }
    void SetOpen(bool) override {}
    void PutString(const QByteArray &) override {}
    int OutBuffFree() const override { return OutBuffSize; }
    qint64 PendingOut() const override { return 0; }
    bool CharReady() const override { return false; }
    char GetChar() override { return 0; }
    QByteArray ReadAll() override { return {}; }
    bool CTS() const override { return cts; }
    bool DSR() const override { return dsr; }
    bool DCD() const override { return dcd; }
    bool Ring() const override { return ring; }
    quint64 LineErrorCount() const override { return errors; }
    quint64 BreakCount() const override { return breaks; }

    // Set by the test directly. The controller sees a change only when it next reads the getters.
    bool cts = false, dsr = false, dcd = false, ring = false;
    quint64 errors = 0, breaks = 0;
};

// All eight lights, for AnyLit and ExpectOnlyChanges.
constexpr TLight AllLights[] = {TLight::RxD, TLight::TxD,  TLight::CTS,   TLight::DSR,
                                TLight::DCD, TLight::Ring, TLight::Error, TLight::Break};

bool AnyLit(const TApdSLController &lights)
{
    return std::any_of(std::begin(AllLights), std::end(AllLights),
                       [&](TLight l) { return lights.Lit(l); });
}

// Each light's reported changes must alternate: a signal only when the state changes.
void ExpectOnlyChanges(const SignalLog<TLight, bool> &log)
{
    // Each light starts off, so its first emission must be true and each later one must flip. For
    // example, true,false,true passes and true,true fails.
    for (TLight light : AllLights) {
        bool state = false;
        for (const auto &call : log.calls()) {
            if (std::get<0>(call) != light)
                continue;
            EXPECT_NE(std::get<1>(call), state) << "light " << int(light) << " repeated its state";
            state = std::get<1>(call);
        }
    }
}

class LightControllerTest : public SerialFixture
{
protected:
    // The port is open on COM1 before any test body runs.
    void SetUp() override
    {
        SerialFixture::SetUp();
        port.SetIniFileName(IniFile());
        port.SetComNumber(1);
        port.SetOpen(true);
        ASSERT_TRUE(port.Open());
    }

    TApdComPort port;
};

TEST_F(LightControllerTest, DataLightsGlowWhileBytesMoveThenGoOut)
{
    PtyPeer peer(pty.deviceB());
    TApdSLController lights;
    SignalLog<TLight, bool> changes(&lights, &TApdSLController::LightChanged);
    lights.SetComPort(&port);
    lights.SetMonitoring(true);
    // Drains the input so each arrival is read and not left buffered in the port.
    QObject::connect(&port, &TApdComPort::TriggerAvail, &port, [&] { port.ReadAll(); });

    ASSERT_TRUE(peer.write("ping"));
    EXPECT_TRUE(WaitFor([&] { return lights.Lit(TLight::RxD); }));
    // The data lights must go out on their own within 2 s once traffic stops.
    EXPECT_TRUE(WaitFor([&] { return !lights.Lit(TLight::RxD); }, 2000));

    port.PutString("pong");
    EXPECT_TRUE(WaitFor([&] { return lights.Lit(TLight::TxD); }));
    EXPECT_EQ(peer.read(4), "pong");
    EXPECT_TRUE(WaitFor([&] { return !lights.Lit(TLight::TxD); }, 2000));

    // A pty has no modem lines to show.
    for (TLight line :
         {TLight::CTS, TLight::DSR, TLight::DCD, TLight::Ring, TLight::Error, TLight::Break})
        EXPECT_FALSE(lights.Lit(line));
    ExpectOnlyChanges(changes);
    EXPECT_TRUE(port.Open());
}

TEST_F(LightControllerTest, NothingLightsWhileNotMonitoring)
{
    PtyPeer peer(pty.deviceB());
    TApdSLController lights;
    lights.SetComPort(&port);
    lights.SetMonitoring(true);
    QObject::connect(&port, &TApdComPort::TriggerAvail, &port, [&] { port.ReadAll(); });
    ASSERT_TRUE(peer.write("a"));
    ASSERT_TRUE(WaitFor([&] { return lights.Lit(TLight::RxD); }));

    // Made after RxD is lit, so it holds only what switching monitoring off emits.
    SignalLog<TLight, bool> changes(&lights, &TApdSLController::LightChanged);
    lights.SetMonitoring(false);
    EXPECT_FALSE(AnyLit(lights));
    ASSERT_EQ(changes.count(), 1);
    // Only the one lit light reports going out. The others, already off, emit nothing.
    EXPECT_EQ(changes.at(0), std::make_tuple(TLight::RxD, false));

    changes.clear();
    ASSERT_TRUE(peer.write("more"));
    port.PutString("out");
    EXPECT_EQ(peer.read(3), "out");
    // With monitoring off, traffic in both directions must light nothing and emit nothing.
    RunEvents(200);
    EXPECT_FALSE(AnyLit(lights));
    EXPECT_EQ(changes.count(), 0);
}

TEST(LightControllerScriptedTest, ModemLinesFollowThePortAndCountersFlash)
{
    ScriptedPort port;
    // Errors counted before monitoring start are the baseline, so they light nothing.
    port.errors = 5; // from before monitoring: not shown
    TApdSLController lights;
    SignalLog<TLight, bool> changes(&lights, &TApdSLController::LightChanged);
    lights.SetComPort(&port);
    lights.SetMonitoring(true);
    EXPECT_FALSE(AnyLit(lights));

    port.cts = true;
    port.dcd = true;
    EXPECT_TRUE(WaitFor([&] { return lights.Lit(TLight::CTS) && lights.Lit(TLight::DCD); }));
    EXPECT_FALSE(lights.Lit(TLight::DSR));
    EXPECT_FALSE(lights.Lit(TLight::Ring));
    port.cts = false;
    port.ring = true;
    EXPECT_TRUE(WaitFor([&] { return !lights.Lit(TLight::CTS) && lights.Lit(TLight::Ring); }));

    // A rise of one in the error counter (5 to 6) flashes Error, which then goes out within 2 s.
    port.errors = 6;
    EXPECT_TRUE(WaitFor([&] { return lights.Lit(TLight::Error); }));
    EXPECT_TRUE(WaitFor([&] { return !lights.Lit(TLight::Error); }, 2000));
    port.breaks = 1;
    EXPECT_TRUE(WaitFor([&] { return lights.Lit(TLight::Break); }));
    EXPECT_TRUE(WaitFor([&] { return !lights.Lit(TLight::Break); }, 2000));
    // Only the break counter rose, so Error stays out.
    EXPECT_FALSE(lights.Lit(TLight::Error));

    lights.SetMonitoring(false);
    EXPECT_FALSE(AnyLit(lights));
    ExpectOnlyChanges(changes);

    // Lines that stay up show again when monitoring resumes.
    lights.SetMonitoring(true);
    // Checked at once, without waiting: resuming monitoring shows lines that are still up, DCD and
    // Ring, straight away.
    EXPECT_TRUE(lights.Lit(TLight::DCD));
    EXPECT_TRUE(lights.Lit(TLight::Ring));
    // Detaching the port puts every light out.
    lights.SetComPort(nullptr);
    EXPECT_TRUE(WaitFor([&] { return !AnyLit(lights); }));
}

} // namespace

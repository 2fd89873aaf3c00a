// The CLAP file through clap_entry, as hosts load it: the descriptor, ports and
// parameters, processing against the VST 2 build, state, texts, and the editor in a
// real X server served by the host's timers and descriptors.
#include "clap/ClapApi.h"
#include "editor/KestrelGUI.h"
#include "editor/ModelEditor.h"
#include "platform/Testing.h"
#include "support/FakeHost.h"
#include "support/HeadlessEditor.h"
#include "support/TestDisplay.h"
#include "support/Vst2Pieces.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "clap/ClapHost.h"

using namespace ClapTest;

// Beyond the descriptor and ports, checks that an unknown factory id and an unknown plug-in id
// both give null.
TEST(Clap, TheDescriptorPortsAndParameters) {
    ASSERT_NE(Entry(), nullptr);
    EXPECT_EQ(Entry()->clap_version.major, 1u);
    auto* factory =
        static_cast<const clap_plugin_factory_t*>(Entry()->get_factory(CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(Entry()->get_factory("clap.nothing"), nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    EXPECT_STREQ(d->id, "com.brightmoor.kestrel");
    EXPECT_STREQ(d->name, "BM Kestrel");
    EXPECT_STREQ(d->vendor, "Brightmoor");
    EXPECT_STREQ(d->version, KESTREL_VERSION) << "the project's version";
    std::vector<std::string> features;
    for (const char* const* f = d->features; *f; f++)
        features.push_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "reverb", "stereo"}));
    SHost host;
    EXPECT_EQ(factory->create_plugin(factory, &host.Record, "com.other"), nullptr);
    SInstance p(host);
    auto* ports = static_cast<const clap_plugin_audio_ports_t*>(
        p.Plugin->get_extension(p.Plugin, CLAP_EXT_AUDIO_PORTS));
    // Counts the input ports (true), then reads the first output port's info (false).
    ASSERT_EQ(ports->count(p.Plugin, true), 1u);
    clap_audio_port_info_t port{};
    ASSERT_TRUE(ports->get(p.Plugin, 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_STREQ(port.port_type, "stereo");
    EXPECT_EQ(port.flags, CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS);
    EXPECT_EQ(port.in_place_pair, 0u);
    // Ids 0 to 14 exist, so id 15 must be refused.
    ASSERT_EQ(p.Params->count(p.Plugin), 15u);
    clap_param_info_t info{};
    ASSERT_TRUE(p.Params->get_info(p.Plugin, 8, &info));
    EXPECT_STREQ(info.name, "Room Width");
    EXPECT_EQ(info.id, 8u);
    EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
    EXPECT_EQ(info.max_value, 1.0);
    ASSERT_TRUE(p.Params->get_info(p.Plugin, 14, &info)); // the host's bypass switch
    EXPECT_EQ(info.flags, CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE);
    EXPECT_EQ(info.min_value, 0.0);
    EXPECT_EQ(info.max_value, 1.0);
    EXPECT_FALSE(p.Params->get_info(p.Plugin, 15, &info));
    char text[64];
    // 0.0625 is 1/16 and exact in binary, so v reaches exactly 1.0, giving 17 values per
    // parameter. The check is that the parsed value's text matches the first text, not that the
    // values match, since text may round.
    for (clap_id id = 0; id < 15; id++)
        for (double v = 0; v <= 1.0; v += 0.0625) {
            ASSERT_TRUE(p.Params->value_to_text(p.Plugin, id, v, text, sizeof text));
            double back = -1;
            ASSERT_TRUE(p.Params->text_to_value(p.Plugin, id, text, &back)) << text;
            char again[64];
            p.Params->value_to_text(p.Plugin, id, back, again, sizeof again);
            ASSERT_STREQ(again, text) << "parameter " << id;
        }
    p.Params->value_to_text(p.Plugin, 12, 1.0, text, sizeof text);
    EXPECT_STREQ(text, "11025Hz");
}

// r carries a copy of the input for the right channel, while only the left channel is compared,
// and the comparison is exact. Both instances share one host.
TEST(Clap, SamplesAreTheVst2BuildsWithAndWithoutValueEvents) {
    const std::vector<float> input = Noise(512 * 6, 7);
    SHost host;
    {
        SInstance p(host);
        std::vector<float> got(input), r(input);
        for (int b = 0; b < 6; b++)
            p.Process(got.data() + 512 * b, r.data() + 512 * b, 512);
        // Six blocks of 512 with no events must match the other build run over the same six
        // pieces.
        EXPECT_TRUE(got == Vst2Pieces(std::vector<SPiece>(6, SPiece{512, {}}), input));
    }
    SInstance p(host);
    SEvents events;
    // The event offsets count from the start of the second block, the one these events are passed
    // with.
    for (const SPointCase& c : BlockPoints())
        events.Value(static_cast<uint32_t>(c.Offset), static_cast<clap_id>(c.Index), c.Value);
    std::vector<float> got(input.begin(), input.begin() + 1024), r(got);
    p.Process(got.data(), r.data(), 512);
    p.Process(got.data() + 512, r.data() + 512, 512, &events);
    EXPECT_TRUE(got == Vst2Pieces(BlockPieces(), input));
}

// A preset loaded while the plug-in is inactive applies at once, with no audio thread to
// take it.
TEST(Clap, APresetLoadedWhileInactiveIsInForceAtOnce) {
    SHost host;
    SInstance p(host);
    // Stops and deactivates first, so the load happens with no audio thread running. It
    // reactivates afterwards so the destructor's stop and deactivate stay paired with a start and
    // an activation.
    p.Plugin->stop_processing(p.Plugin);
    p.Plugin->deactivate(p.Plugin);
    auto* load = static_cast<const clap_plugin_preset_load_t*>(
        p.Plugin->get_extension(p.Plugin, CLAP_EXT_PRESET_LOAD));
    ASSERT_TRUE(
        load->from_location(p.Plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "drum-room"));
    p.Plugin->activate(p.Plugin, 44100, 1, 512);
    p.Plugin->start_processing(p.Plugin);
    double width = -1;
    p.Params->get_value(p.Plugin, 8, &width);
    // The expected value is float 0.2 widened to double, not the double 0.2, and EXPECT_EQ
    // compares exactly.
    EXPECT_EQ(width, static_cast<double>(0.2f)) << "Drum Room's Room Width";
}

TEST(Clap, StateRoundTripsInPiecesAndBadStateChangesNothing) {
    SHost host;
    SInstance a(host), b(host);
    SEvents events;
    events.Value(0, 8, 0.75);
    events.Value(0, 11, 0.25);
    // flush applies the two values while the instance is not processing, with no process call at
    // all.
    a.Params->flush(a.Plugin, &events.InList, &events.OutList); // while not processing
    SBytes saved;
    ASSERT_TRUE(a.State->save(a.Plugin, &saved.Out));
    // 8 + 8 × 14 + 16 = 136 bytes, written in pieces of at most 23 bytes and read back in pieces
    // of 17.
    ASSERT_EQ(saved.Data.size(), 8u + 8 * 14 + 16) << "the block, then the trailer";
    ASSERT_TRUE(b.State->load(b.Plugin, &saved.In));
    double value = 0;
    b.Params->get_value(b.Plugin, 8, &value);
    EXPECT_EQ(value, 0.75);
    SBytes again;
    b.State->save(b.Plugin, &again.Out);
    // Saving the loaded state again must reproduce the same bytes.
    EXPECT_TRUE(again.Data == saved.Data);
    // Cuts at 0, 7 and one byte short of the whole must each fail. Each uses a fresh SBytes, so
    // reading starts at 0.
    for (size_t cut : {size_t{0}, size_t{7}, saved.Data.size() - 1}) {
        SBytes bad;
        bad.Data.assign(saved.Data.begin(), saved.Data.begin() + static_cast<long>(cut));
        EXPECT_FALSE(b.State->load(b.Plugin, &bad.In)) << cut << " bytes";
    }
    SBytes foreign;
    // A stream of the right length filled with one repeated byte value must also be refused.
    foreign.Data.assign(saved.Data.size(), 0x41);
    EXPECT_FALSE(b.State->load(b.Plugin, &foreign.In));
    // Parameter 11 still holds the value loaded earlier, so none of the failed loads changed
    // anything.
    b.Params->get_value(b.Plugin, 11, &value);
    EXPECT_EQ(value, 0.25) << "nothing changed";
}

// Hosts probe the type with an instance that has no extensions at all: the answer is
// what the plug-in can do. Only create, in a host that could never serve the editor,
// refuses, and says why in the host's log.
TEST(Clap, TheEditorKindIsThePluginsAndCreateSaysWhatItLacks) {
    // Runs once with a host lacking timers and descriptors and once with a host that has them. The
    // supported kinds must not depend on this; only create does.
    for (bool loop : {false, true}) {
        SHost host;
        host.Loop = loop;
        SInstance p(host);
        EXPECT_TRUE(p.Gui->is_api_supported(p.Plugin, "x11", false));
        EXPECT_FALSE(p.Gui->is_api_supported(p.Plugin, "x11", true)) << "embedded only";
        EXPECT_FALSE(p.Gui->is_api_supported(p.Plugin, "win32", false));
        EXPECT_EQ(p.Gui->create(p.Plugin, "x11", false), loop);
        ASSERT_EQ(host.Logged.size(), loop ? 0u : 1u);
        // When loop is true the || stops before Logged[0] is read, so an empty log is never
        // indexed.
        EXPECT_TRUE(loop || host.Logged[0].find("timer-support") != std::string::npos);
        // Called even when create failed.
        p.Gui->destroy(p.Plugin);
    }
}

TEST(Clap, TheEditorIsServedByTheHostsTimersAndADragIsAGesture) {
    Display* x = OpenTestDisplay();
    REQUIRE_TEST_DISPLAY(x);
    // 430 by 200 matches the editor size checked below.
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 430, 200, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    SHost host;
    std::vector<uint32_t> screen;
    {
        SInstance p(host);
        ASSERT_TRUE(p.Gui->is_api_supported(p.Plugin, "x11", false));
        EXPECT_FALSE(p.Gui->is_api_supported(p.Plugin, "x11", true));
        ASSERT_TRUE(p.Gui->create(p.Plugin, "x11", false));
        p.Gui->set_scale(p.Plugin, 1.0);
        uint32_t w = 0, h = 0;
        p.Gui->get_size(p.Plugin, &w, &h);
        EXPECT_EQ(w, 430u);
        EXPECT_EQ(h, 200u);
        clap_window_t parent{};
        parent.api = "x11";
        parent.x11 = window;
        ASSERT_TRUE(p.Gui->set_parent(p.Plugin, &parent));
        p.Gui->show(p.Plugin);
        // After show, exactly one timer and one descriptor are registered, the descriptor for
        // reading.
        EXPECT_EQ(host.TimerPeriods.size(), 1u);
        ASSERT_EQ(host.Watched.size(), 1u);
        EXPECT_EQ(host.Watched.begin()->second, CLAP_POSIX_FD_READ);
        auto* timers = static_cast<const clap_plugin_timer_support_t*>(
            p.Plugin->get_extension(p.Plugin, CLAP_EXT_TIMER_SUPPORT));
        auto* fds = static_cast<const clap_plugin_posix_fd_support_t*>(
            p.Plugin->get_extension(p.Plugin, CLAP_EXT_POSIX_FD_SUPPORT));
        // Emulates a host's loop. Each round flushes X requests, polls every watched descriptor
        // without waiting and calls on_fd when it is readable, fires every timer once, then sleeps
        // 10 ms. It iterates over copies of the maps, so a callback that registers or unregisters
        // does not disturb the loop.
        auto serve = [&](int rounds) {
            for (int r = 0; r < rounds; r++) {
                XSync(x, False);
                for (auto [fd, flags] : std::map<int, uint32_t>(host.Watched)) {
                    pollfd pf{fd, POLLIN, 0};
                    if (poll(&pf, 1, 0) > 0) fds->on_fd(p.Plugin, fd, CLAP_POSIX_FD_READ);
                }
                for (auto [id, ms] : std::map<clap_id, uint32_t>(host.TimerPeriods))
                    timers->on_timer(p.Plugin, id);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            XSync(x, False);
        };
        // Six rounds, about 60 ms, before the window is captured.
        serve(6);
        screen = ScreenPixels(x, window, 430, 200);
        DragUp(x, 264 + 16, 158 + 19, 4, 6, serve); // the Feedback knob
        EXPECT_GT(host.Flushes, 0) << "the plug-in asked for a flush";
        // The drag must mark the session changed exactly once, not once per movement.
        EXPECT_EQ(host.Dirty, 1) << "the finished drag marks the host's session changed";
        DragUp(x, 264 + 16, 158 + 19, 2, 6, serve); // again, before the host takes any
        // A host whose queue refuses the first events: nothing is lost, nothing reordered;
        // the two gestures' values merge, their begins and ends stay.
        SEvents flushed;
        // The first two pushes are refused. Three flush calls give the plug-in the chance to
        // resend them, and the expected list checks both the content and the order of what finally
        // went out.
        flushed.Refuse = 2;
        for (int call = 0; call < 3; call++)
            p.Params->flush(p.Plugin, &flushed.InList, &flushed.OutList);
        EXPECT_EQ(flushed.Said(), (std::vector<std::string>{"begin 11", "value 11", "end 11",
                                                            "begin 11", "end 11"}));
        double feedback = 0;
        p.Params->get_value(p.Plugin, 11, &feedback);
        // After two upward drags, Feedback must stand above its midpoint.
        EXPECT_GT(feedback, 0.5);
        p.Gui->destroy(p.Plugin);
        // Both maps must be empty once the editor is destroyed: every registration was paired with
        // an unregistration.
        EXPECT_TRUE(host.TimerPeriods.empty() && host.Watched.empty())
            << "everything registered is unregistered";
    }
    // The instance's scope has ended by now, so the editor is gone before its parent window is
    // destroyed.
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    // What the screen showed is what a headless editor of the same values draws.
    EXPECT_EQ(DifferingFromHeadless(screen, 44100), 0);
}

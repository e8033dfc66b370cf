#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/win_dispatcher.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/core/log/debug_sink.h"
#include "station/core/log/tests/recording_sink.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/protocol/host_messages.h"
#include "station/host/protocol/protocol_handler.h"
#include "station/host/protocol/tests/handler_fixture.h"

namespace {

using namespace host_test;
using strings = std::vector<std::string>;

bool signalled(const win_sig& s)
{
    win_dispatcher d;
    d.add(s);
    return d.select(0) == 0;
}

// Messages that bring a fresh handler (session 3) into each state.
bytes path_to(std::uint32_t state)
{
    const bytes in = login(3);
    const bytes ready = message(msg_id::ready);
    const bytes start = message(msg_id::start_acquisition, utf16_body(u"S"));
    switch (state) {
    case 1:
        return in;
    case 2:
        return concat({in, ready});
    case 3:
        return concat({in, ready, start, message(msg_id::simulation_on)});
    case 4:
        return concat({in, ready, start});
    case 5:
        return concat({in, ready, message(msg_id::start_run, utf16_body(u"R"))});
    default:
        return {};
    }
}

class ProtocolHandlerTest : public ::testing::Test
{
  protected:
    ProtocolHandlerTest()
    {
        handler_.set_listener(&bridge_);
        handler_.enable();
        handler_.set_key(1);
        target_.status_answer = [this](std::int32_t count, std::uint32_t clock) {
            handler_.report_status(count + 1, clock + 1);
        };
    }

    void feed(const bytes& b)
    {
        handler_.on_data(reinterpret_cast<const char*>(b.data()), std::int32_t(b.size()), 1);
        handler_.process_input();
    }
    void enter(std::uint32_t state)
    {
        feed(path_to(state));
        ASSERT_EQ(handler_.state().state(), state);
        link_.clear();
        target_.clear();
    }

    byte_buffer_registry registry_;
    std::uint64_t now_ = 1000;
    recording_link link_;
    recording_target target_;
    acq_bridge bridge_{&target_};
    protocol_handler handler_{&link_, [this] { return now_; }};
};

struct dispatch_case
{
    std::string name;
    std::uint32_t state;
    bytes input;
    bytes replies;
    std::uint32_t new_state;
    strings calls;
};

bytes reply(std::uint16_t total, std::uint16_t session, std::uint16_t id, const bytes& body = {})
{
    bytes b;
    put16(b, total);
    put16(b, session);
    put16(b, 0);
    put16(b, id);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

bytes words(std::initializer_list<std::uint16_t> ws)
{
    bytes b;
    for (std::uint16_t w : ws)
        put16(b, w);
    return b;
}

bytes failed12(std::uint32_t id)
{
    bytes b;
    put32(b, id);
    put16(b, 1);
    put16(b, 2);
    return reply(16, 3, msg_id::image_failed, b);
}

bytes rejected(std::uint16_t id)
{
    return reply(12, 0, msg_id::rejected, words({1, id}));
}

std::vector<dispatch_case> dispatch_cases()
{
    const bytes link_check = message(msg_id::link_check);
    const bytes link_reply = reply(8, 3, msg_id::link_check_reply);
    bytes inventory = reply(24, 3, msg_id::inventory, words({1, 1}));
    inventory.resize(24, 0);
    bytes status_body;
    put32(status_body, 10);
    put32(status_body, 20);
    bytes status_answer;
    put32(status_answer, 11);
    put32(status_answer, 21);
    bytes sync_even;
    put32(sync_even, 100);
    sync_even.push_back(1);
    bytes sync_odd;
    put32(sync_odd, 101);
    sync_odd.push_back(0);
    const bytes sync_reply_accepted = reply(13, 3, msg_id::position_sync, {1, 2, 3, 4, 0});
    const bytes sync_reply_refused = reply(13, 3, msg_id::position_sync, {1, 2, 3, 4, 1});
    bytes display;
    put32(display, 5);
    const bytes short_req = image_request_body(7, -5, 384, 0, false);
    const bytes long_req = image_request_body(8, 40, 384, 1, true);
    const std::string short_call =
        "image(side=1,pos=-5,len=384,id=7,second=0,at=4294967291,flag=1)";
    const std::string long_call = "image(side=0,pos=40,len=384,id=8,second=40,at=40,flag=1)";
    bytes login_reply = reply(22, 3, msg_id::login_reply, words({1, 2, 9, 9}));
    const bytes version = words({protocol_state::version_major(), protocol_state::version_minor(),
                                 protocol_state::version_build()});
    login_reply.insert(login_reply.end(), version.begin(), version.end());

    return {
        {"LoggedOutKeepAliveGetsNotLoggedIn",
         0,
         message(msg_id::keep_alive),
         reply(10, 0, msg_id::not_logged_in, words({9})),
         0,
         {}},
        {"LoggedOutLoginLogsIn", 0, login(3), login_reply, 1, {}},
        {"LoggedOutLoginOfOtherLengthIsIgnored",
         0,
         concat({message_with_length(12, msg_id::login, words({3, 0})), login(3)}),
         login_reply,
         1,
         {}},
        {"LinkCheckAnswered", 1, link_check, link_reply, 1, {}},
        {"KeepAliveAnswered",
         2,
         message(msg_id::keep_alive),
         reply(8, 3, msg_id::keep_alive_reply),
         2,
         {}},
        {"LinkRepliesCauseNothing",
         4,
         concat({message(msg_id::link_check_reply), message(msg_id::link_0020, {1, 2}),
                 message(msg_id::keep_alive_reply)}),
         {},
         4,
         {}},
        {"InventoryAnswered", 1, message(msg_id::inventory_request), inventory, 1, {}},
        {"Msg1270Skipped",
         1,
         concat({message(msg_id::msg_1270, {1, 2, 3, 4, 5}), link_check}),
         link_reply,
         1,
         {}},
        {"ReadyEntersReady", 1, message(msg_id::ready), {}, 2, {}},
        {"SecondLoginRejected", 2, login(4), rejected(msg_id::login), 2, {}},
        {"ImageRequestRefusedWhenReady",
         2,
         message(msg_id::image_request, short_req),
         failed12(7),
         2,
         {}},
        {"LongImageRequestRefusedAndSkippedWhole",
         2,
         concat({message(msg_id::image_request, long_req), link_check}),
         concat({failed12(8), link_reply}),
         2,
         {}},
        {"StartAcquisition",
         2,
         message(msg_id::start_acquisition, utf16_body(u"AB")),
         reply(12, 3, msg_id::start_acquisition_ack, {0, 0, 0, 0}),
         4,
         {"start(AB,0)"}},
        {"StartRun",
         2,
         message(msg_id::start_run, utf16_body(u"RUN")),
         reply(12, 3, msg_id::start_run_ack, {0, 0, 0, 0}),
         5,
         {"start(RUN,1)"}},
        {"DisplayWhenReady", 2, message(msg_id::display_request, display), {}, 2, {"display(5)"}},
        {"StatusRefusedWhenReady",
         2,
         message(msg_id::status, status_body),
         rejected(msg_id::status),
         2,
         {}},
        {"InventoryRefusedWhenReady",
         2,
         message(msg_id::inventory_request),
         rejected(msg_id::inventory_request),
         2,
         {}},
        {"ImageRequestRefusedWhenSimulating",
         3,
         message(msg_id::image_request, short_req),
         failed12(7),
         3,
         {}},
        {"DisplayRefusedWhenLoggedIn",
         1,
         message(msg_id::display_request, display),
         failed12(5),
         1,
         {}},
        {"StopAcquisitionFromSimulation",
         3,
         message(msg_id::stop_acquisition),
         reply(8, 3, msg_id::stop_acquisition_ack),
         2,
         {"stop"}},
        {"SimulationOff",
         3,
         message(msg_id::simulation_off),
         reply(8, 3, msg_id::simulation_off_ack),
         4,
         {"simulation(off)"}},
        {"StopRunRefusedWhenSimulating",
         3,
         message(msg_id::stop_run),
         rejected(msg_id::stop_run),
         3,
         {}},
        {"ShortImageRequest", 4, message(msg_id::image_request, short_req), {}, 4, {short_call}},
        {"LongImageRequestSecondCamera",
         5,
         message(msg_id::image_request, long_req),
         {},
         5,
         {long_call}},
        {"StopRunEndsAcquisition",
         4,
         message(msg_id::stop_run),
         reply(8, 3, msg_id::stop_run_ack),
         2,
         {"stop"}},
        {"StopAcquisitionEndsRun",
         5,
         message(msg_id::stop_acquisition),
         reply(8, 3, msg_id::stop_acquisition_ack),
         2,
         {"stop"}},
        {"SimulationOn",
         4,
         message(msg_id::simulation_on),
         reply(8, 3, msg_id::simulation_on_ack),
         3,
         {"simulation(on)"}},
        {"StatusAnsweredThroughReport",
         4,
         message(msg_id::status, status_body),
         reply(16, 3, msg_id::status, status_answer),
         4,
         {"status(10,20)"}},
        {"PositionSyncAccepted",
         4,
         message(msg_id::position_sync, sync_even),
         sync_reply_accepted,
         4,
         {"map(100)"}},
        {"PositionSyncRefusedSample",
         1,
         message(msg_id::position_sync, sync_odd),
         sync_reply_refused,
         1,
         {"map(101)"}},
        {"SecondStartRejected",
         4,
         message(msg_id::start_acquisition, utf16_body(u"X")),
         rejected(msg_id::start_acquisition),
         4,
         {}},
        {"Msg1660Skipped",
         4,
         concat({message(msg_id::msg_1660, bytes(40, 0x41)), link_check}),
         link_reply,
         4,
         {}},
        {"UnknownIdRejected", 4, message(0x7777), rejected(0x7777), 4, {}},
    };
}

void PrintTo(const dispatch_case& c, std::ostream* os)
{
    *os << c.name;
}

class ProtocolHandlerDispatchTest : public ProtocolHandlerTest,
                                    public ::testing::WithParamInterface<dispatch_case>
{
};

// Catches a message handled in a state that must refuse it, a wrong reply, a wrong state
// change, or a missing or wrong call of the acquisition target.
TEST_P(ProtocolHandlerDispatchTest, RepliesChangesStateAndCallsTarget)
{
    const dispatch_case& c = GetParam();
    enter(c.state);
    feed(c.input);
    EXPECT_EQ(link_.stream(), c.replies);
    EXPECT_EQ(handler_.state().state(), c.new_state);
    EXPECT_EQ(target_.calls(), c.calls);
}

struct run_outcome
{
    bytes sent;
    strings calls;
    std::uint32_t state;
};

// A fresh handler on a recording link and target, answering status requests as the main
// dialog does; the drivers below differ only in how they hand the bytes over.
struct fresh_handler
{
    fresh_handler()
    {
        target.status_answer = [this](std::int32_t count, std::uint32_t clock) {
            handler.report_status(count, clock);
        };
        handler.set_listener(&bridge);
        handler.enable();
    }
    // Receives the n bytes of all from at.
    void receive(const bytes& all, std::size_t at, std::size_t n)
    {
        handler.on_data(reinterpret_cast<const char*>(all.data()) + at, std::int32_t(n), 1);
    }
    run_outcome outcome() { return {link.stream(), target.calls(), handler.state().state()}; }

    recording_link link;
    recording_target target;
    acq_bridge bridge{&target};
    protocol_handler handler{&link};
};

// Runs a fresh handler over all, handed over in two chunks cut at cut (none when 0).
run_outcome run_split(const bytes& all, std::size_t cut)
{
    fresh_handler run;
    if (cut > 0) {
        run.receive(all, 0, cut);
        run.handler.process_input();
    }
    run.receive(all, cut, all.size() - cut);
    run.handler.process_input();
    return run.outcome();
}

// Catches a parse that depends on how the bytes were cut into chunks.
TEST_P(ProtocolHandlerDispatchTest, SplitAtEveryByteGivesSameOutcome)
{
    const dispatch_case& c = GetParam();
    const bytes all = concat({path_to(c.state), c.input});
    const run_outcome whole = run_split(all, 0);
    ASSERT_EQ(whole.state, c.new_state);
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
        const run_outcome split = run_split(all, cut);
        ASSERT_EQ(split.state, whole.state) << "cut at " << cut;
        ASSERT_EQ(split.calls, whole.calls) << "cut at " << cut;
        ASSERT_EQ(split.sent, whole.sent) << "cut at " << cut;
    }
}

// Runs a fresh handler over all, handed over in chunks of the given sizes; the host thread
// wakes after every group of chunks whose size group_sizes gives in turn (all at the end when
// none is left).
run_outcome run_chunks(const bytes& all, const std::vector<std::size_t>& chunk_sizes,
                       const std::vector<std::size_t>& group_sizes)
{
    fresh_handler run;
    std::size_t at = 0;
    std::size_t group = 0;
    std::size_t in_group = 0;
    for (std::size_t n : chunk_sizes) {
        run.receive(all, at, n);
        at += n;
        if (group < group_sizes.size() && ++in_group == group_sizes[group]) {
            run.handler.process_input();
            ++group;
            in_group = 0;
        }
    }
    run.handler.process_input();
    return run.outcome();
}

// Catches a kept tail that loses, repeats or reorders bytes when every receive brings one
// byte, so that each parse resumes inside the message it kept.
TEST_P(ProtocolHandlerDispatchTest, OneByteReceivesGiveSameOutcome)
{
    const dispatch_case& c = GetParam();
    const bytes all = concat({path_to(c.state), c.input});
    const run_outcome whole = run_split(all, 0);
    const run_outcome dribbled = run_chunks(all, std::vector<std::size_t>(all.size(), 1),
                                            std::vector<std::size_t>(all.size(), 1));
    EXPECT_EQ(dribbled.state, whole.state);
    EXPECT_EQ(dribbled.calls, whole.calls);
    EXPECT_EQ(dribbled.sent, whole.sent);
}

// Catches a parse that depends on where chunks end when several wait together, some ending
// inside a header or a value, some completing the kept message and starting the next.
TEST_P(ProtocolHandlerDispatchTest, RandomChunksQueuedTogetherGiveSameOutcome)
{
    const dispatch_case& c = GetParam();
    const bytes all = concat({path_to(c.state), c.input});
    const run_outcome whole = run_split(all, 0);
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::size_t> sizes;
        for (std::size_t left = all.size(); left > 0;) {
            const std::size_t n = std::min<std::size_t>(left, 1 + random() % 19);
            sizes.push_back(n);
            left -= n;
        }
        std::vector<std::size_t> groups;
        for (std::size_t k = 0; k < sizes.size(); ++k)
            groups.push_back(1 + random() % 3);
        const run_outcome cut = run_chunks(all, sizes, groups);
        ASSERT_EQ(cut.state, whole.state) << "seed " << seed;
        ASSERT_EQ(cut.calls, whole.calls) << "seed " << seed;
        ASSERT_EQ(cut.sent, whole.sent) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(States, ProtocolHandlerDispatchTest, ::testing::ValuesIn(dispatch_cases()),
                         [](const auto& info) { return info.param.name; });

// Catches bytes read twice or a message handled before its last byte arrived.
TEST_F(ProtocolHandlerTest, OneByteChunksHandleMessageOnceWhenComplete)
{
    enter(4);
    const bytes m = message(msg_id::image_request, image_request_body(9, 1, 2, 0, false));
    for (std::size_t i = 0; i < m.size(); ++i) {
        EXPECT_TRUE(target_.calls().empty()) << "handled after " << i << " bytes";
        handler_.on_data(reinterpret_cast<const char*>(&m[i]), 1, 1);
        handler_.process_input();
    }
    EXPECT_EQ(target_.calls().size(), 1u);
}

// Catches a longest message that is handled before its last byte, more than once, or with its
// bytes out of step with the message after it, when it comes a byte at a time.
TEST_F(ProtocolHandlerTest, LongestMessageInOneByteReceivesIsHandledOnceAtItsEnd)
{
    enter(1);
    const bytes all =
        concat({message_with_length(0xFFFF, msg_id::msg_1270, bytes(0xFFFF - 8, 0x30)),
                message(msg_id::link_check)});
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        handler_.on_data(reinterpret_cast<const char*>(&all[i]), 1, 1);
        handler_.process_input();
    }
    EXPECT_TRUE(link_.sent().empty());
    feed(bytes(1, all.back()));
    EXPECT_EQ(link_.stream(), reply(8, 3, msg_id::link_check_reply));
    feed(message(msg_id::link_check));
    EXPECT_EQ(link_.sent().size(), 2u);
}

// A target whose display requests fail the first times.
class throwing_target : public recording_target
{
  public:
    void request_display(std::uint32_t image_id) override
    {
        recording_target::request_display(image_id);
        if (throws_left > 0) {
            --throws_left;
            throw std::runtime_error("display failed");
        }
    }
    int throws_left = 2;
};

// Catches messages lost or handled twice after a listener call threw: the parse stops after
// the message that threw, and what follows, complete or not, waits for the next receive.
TEST_F(ProtocolHandlerTest, ListenerFailureLeavesTheRestForTheNextReceive)
{
    throwing_target target;
    acq_bridge bridge(&target);
    handler_.set_listener(&bridge);
    enter(4);
    target.clear();
    bytes d1, d2, d3;
    put32(d1, 1);
    put32(d2, 2);
    put32(d3, 3);
    const bytes check = message(msg_id::link_check);
    feed(concat(
        {message(msg_id::display_request, d1), message(msg_id::display_request, d2), check}));
    EXPECT_EQ(target.calls(), (strings{"display(1)"}));
    EXPECT_TRUE(link_.sent().empty());
    const bytes third = message(msg_id::display_request, d3);
    feed(bytes(third.begin(), third.begin() + 3));
    EXPECT_EQ(target.calls(), (strings{"display(1)", "display(2)"}));
    EXPECT_TRUE(link_.sent().empty());
    feed(bytes(third.begin() + 3, third.end()));
    EXPECT_EQ(target.calls(), (strings{"display(1)", "display(2)", "display(3)"}));
    EXPECT_EQ(link_.stream(), reply(8, 3, msg_id::link_check_reply));
}

// Catches chunks queued before the host thread wakes being parsed out of order or partly.
TEST_F(ProtocolHandlerTest, QueuedChunksParseAsOneRunInOrder)
{
    enter(4);
    bytes d1, d2;
    put32(d1, 1);
    put32(d2, 2);
    const bytes all =
        concat({message(msg_id::display_request, d1), message(msg_id::display_request, d2)});
    handler_.on_data(reinterpret_cast<const char*>(all.data()), 15, 1);
    handler_.on_data(reinterpret_cast<const char*>(all.data() + 15), std::int32_t(all.size() - 15),
                     1);
    EXPECT_TRUE(signalled(handler_.input_signal()));
    handler_.process_input();
    EXPECT_FALSE(signalled(handler_.input_signal()));
    EXPECT_EQ(target_.calls(), (strings{"display(1)", "display(2)"}));
}

// Catches a body read past its declared length into the next message.
TEST_F(ProtocolHandlerTest, MessageShorterThanItsBodyIsSkippedWithoutEffect)
{
    enter(4);
    bytes d;
    put32(d, 77);
    feed(concat({message_with_length(8, msg_id::display_request, {}),
                 message(msg_id::display_request, d), message(msg_id::image_request, bytes(10, 0)),
                 message(msg_id::position_sync, {0, 0}), message(msg_id::status, {0, 0, 0, 1}),
                 message(msg_id::link_check)}));
    EXPECT_EQ(target_.calls(), (strings{"display(77)"}));
    EXPECT_EQ(link_.stream(), reply(8, 3, msg_id::link_check_reply));
}

// Catches a declared body that has not fully arrived being handled (or dropped) too early.
TEST_F(ProtocolHandlerTest, DeclaredBodyNotYetArrivedWaitsForItsBytes)
{
    enter(2);
    const bytes start = message(msg_id::start_acquisition, utf16_body(u"LONGNAME"));
    handler_.on_data(reinterpret_cast<const char*>(start.data()), 12, 1);
    handler_.process_input();
    EXPECT_TRUE(target_.calls().empty());
    feed(bytes(start.begin() + 12, start.end()));
    EXPECT_EQ(target_.calls(), (strings{"start(LONGNAME,0)"}));
}

struct name_case
{
    std::string name;
    bytes input;
    std::size_t units;
    std::string call;
};

void PrintTo(const name_case& c, std::ostream* os)
{
    *os << c.name;
}

class ProtocolHandlerNameTest : public ProtocolHandlerTest,
                                public ::testing::WithParamInterface<name_case>
{
};

// Catches a session name taken past its limit, a missing acknowledgement for an empty or
// malformed name, or a following message read from the name's skipped rest.
TEST_P(ProtocolHandlerNameTest, NameIsBoundedAndAcknowledged)
{
    enter(2);
    feed(concat({GetParam().input, message(msg_id::link_check)}));
    EXPECT_EQ(target_.calls(), (strings{GetParam().call}));
    EXPECT_EQ(target_.last_name.size(), GetParam().units);
    EXPECT_EQ(link_.stream(), concat({reply(12, 3, msg_id::start_acquisition_ack, {0, 0, 0, 0}),
                                      reply(8, 3, msg_id::link_check_reply)}));
    EXPECT_EQ(handler_.state().state(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProtocolHandlerNameTest,
    ::testing::ValuesIn(std::vector<name_case>{
        {"Empty", message(msg_id::start_acquisition), 0, "start(,0)"},
        {"TotalBelowHeader", message_with_length(6, msg_id::start_acquisition, {}), 7,
         "start(default,0)"},
        {"OddLength", message(msg_id::start_acquisition, {0, 'A', 0}), 1, "start(A,0)"},
        {"ThreeHundredBytes",
         message(msg_id::start_acquisition, utf16_body(std::u16string(150, u'n'))), 129,
         "start(" + std::string(129, 'n') + ",0)"},
        {"UnsafeTextHandedOnAsIs", message(msg_id::start_acquisition, utf16_body(u"../x")), 4,
         "start(../x,0)"},
    }),
    [](const auto& info) { return info.param.name; });

namespace {

// One received chunk, or (nullopt) the end-of-connection mark.
using piece = std::optional<bytes>;
const piece mark = std::nullopt;

bytes display(std::uint32_t id)
{
    bytes d;
    put32(d, id);
    return message(msg_id::display_request, d);
}

// The first ten bytes of a request to display image 7: its header and half its id. Glued to
// the bytes that follow, it would read an id from them and mis-cut the next message.
bytes half_display()
{
    const bytes whole = display(7);
    return bytes(whole.begin(), whole.begin() + 10);
}

bytes head(const bytes& b, std::size_t n)
{
    return bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

bytes tail(const bytes& b, std::size_t n)
{
    return bytes(b.begin() + static_cast<std::ptrdiff_t>(n), b.end());
}

struct reconnect_case
{
    std::string name;
    // What each wake-up of the host thread finds queued.
    std::vector<std::vector<piece>> takes;
    strings calls;
    bytes replies;
};

void PrintTo(const reconnect_case& c, std::ostream* os)
{
    *os << c.name;
}

const bytes keep_alive_answer = reply(8, 3, msg_id::keep_alive_reply);
const bytes link_check_answer = reply(8, 3, msg_id::link_check_reply);

std::vector<reconnect_case> reconnect_cases()
{
    const bytes keep_alive = message(msg_id::keep_alive);
    const bytes check = message(msg_id::link_check);
    return {
        {"DataAndMarkInOneTake", {{keep_alive, mark}}, {}, keep_alive_answer},
        {"DataAndMarkInTwoTakes", {{keep_alive}, {mark}}, {}, keep_alive_answer},
        {"MessageSplitOverTakesEndsAtTheMark",
         {{head(keep_alive, 5)}, {tail(keep_alive, 5), mark}},
         {},
         keep_alive_answer},
        {"SeveralMarksInOneTake",
         {{display(1), mark, concat({display(2), check}), mark, mark, display(3)}},
         {"display(1)", "display(2)", "display(3)"},
         link_check_answer},
        {"HalfThenMarkThenWhole", {{half_display(), mark, display(2)}}, {"display(2)"}, {}},
        {"WholeAndHalfInOneChunkThenMark",
         {{concat({display(1), half_display()}), mark, display(2)}},
         {"display(1)", "display(2)"},
         {}},
        {"HalfKeptFromAnEarlierTakeThenMark",
         {{half_display()}, {mark, concat({keep_alive, login(5)})}},
         {},
         concat({keep_alive_answer, rejected(msg_id::login)})},
        {"HalfThenMarkThenSplitWhole",
         {{half_display(), mark, head(display(2), 9)}, {tail(display(2), 9), mark}},
         {"display(2)"},
         {}},
    };
}

class ProtocolHandlerReconnectTest : public ProtocolHandlerTest,
                                     public ::testing::WithParamInterface<reconnect_case>
{
};

} // namespace

// Catches a gone connection's complete messages lost at its end-of-connection mark (a request
// or a stop never answered or carried out), a message answered twice, an incomplete message
// glued to the next connection's bytes, and a session ended by the reconnect itself instead of
// by a link check.
TEST_P(ProtocolHandlerReconnectTest, EveryCompleteMessageIsHandledOnceAndNoHalfIsGlued)
{
    enter(4);
    for (const std::vector<piece>& take : GetParam().takes) {
        for (const piece& p : take) {
            if (p)
                handler_.on_data(reinterpret_cast<const char*>(p->data()), std::int32_t(p->size()),
                                 1);
            else
                handler_.on_data("", 0, 1);
        }
        handler_.process_input();
    }
    EXPECT_EQ(target_.calls(), GetParam().calls);
    EXPECT_EQ(link_.stream(), GetParam().replies);
    EXPECT_EQ(handler_.state().state(), 4u);
    EXPECT_EQ(handler_.state().session(), 3);
}

INSTANTIATE_TEST_SUITE_P(Takes, ProtocolHandlerReconnectTest,
                         ::testing::ValuesIn(reconnect_cases()),
                         [](const auto& info) { return info.param.name; });

// Catches an end-of-connection mark alone taken for the host's input, which would keep a
// link state of a live host after the host has gone, and the gone connection's last bytes not
// counted as input although they were handled.
TEST_F(ProtocolHandlerTest, EndOfConnectionMarkAloneIsNoInput)
{
    enter(4);
    handler_.on_data("", 0, 1);
    EXPECT_FALSE(handler_.process_input());
    const bytes check = message(msg_id::link_check);
    handler_.on_data(reinterpret_cast<const char*>(check.data()), std::int32_t(check.size()), 1);
    handler_.on_data("", 0, 1);
    EXPECT_TRUE(handler_.process_input());
}

// Catches a chunk whose copy failed being taken for the end-of-connection mark (both are
// empty): the lost bytes are reported, and the session, its state and the link go on.
TEST(ProtocolHandlerLostChunkTest, ChunkThatCannotBeCopiedIsLostNotAnEndOfConnection)
{
    recording_sink sink;
    debug_sink* previous = debug_sink::install(&sink);
    std::optional<byte_buffer_registry> registry(std::in_place);
    recording_link link;
    recording_target target;
    acq_bridge bridge(&target);
    protocol_handler handler(&link);
    handler.set_listener(&bridge);
    handler.enable();
    auto feed = [&](const bytes& b) {
        handler.on_data(reinterpret_cast<const char*>(b.data()), std::int32_t(b.size()), 1);
        handler.process_input();
    };
    feed(path_to(4));
    link.clear();
    target.clear();
    // Without the byte-buffer registry no chunk can be copied.
    registry.reset();
    bytes d;
    put32(d, 6);
    const bytes display = message(msg_id::display_request, d);
    handler.on_data(reinterpret_cast<const char*>(display.data()), std::int32_t(display.size()), 1);
    EXPECT_FALSE(signalled(handler.input_signal()));
    handler.process_input();
    registry.emplace();
    feed(message(msg_id::link_check));
    EXPECT_TRUE(handler.check_link());
    debug_sink::install(previous);
    EXPECT_TRUE(target.calls().empty()) << "the session must not end";
    EXPECT_EQ(handler.state().state(), 4u);
    EXPECT_EQ(handler.state().session(), 3);
    EXPECT_EQ(link.stream(), reply(8, 3, msg_id::link_check_reply));
    EXPECT_EQ(sink.lines(), std::vector<std::string>{
                                "protocol: 12 received bytes could not be copied and are lost\n"});
}

// Catches a session kept across a dropped link, or a host reset called twice for one loss.
TEST_F(ProtocolHandlerTest, LinkCheckOnLostLinkEndsSessionOnce)
{
    enter(4);
    link_.set_connected(false);
    handler_.report_served(1, 2);
    EXPECT_FALSE(handler_.check_link());
    EXPECT_FALSE(handler_.check_link());
    EXPECT_EQ(target_.calls(), (strings{"host_reset"}));
    EXPECT_EQ(handler_.state().state(), 0u);
    EXPECT_EQ(handler_.state().session(), 0);
    EXPECT_TRUE(link_.sent().empty()) << "a report went out on a link that is down";
    link_.set_connected(true);
    feed(message(msg_id::keep_alive));
    EXPECT_EQ(link_.stream(), reply(10, 0, msg_id::not_logged_in, words({0})));
}

// Catches a keep-alive sent before 30 s of quiet, on every tick after, or not at all.
TEST_F(ProtocolHandlerTest, KeepAliveAfterThirtySecondsOfQuietThenThirtyAfterThat)
{
    enter(1);
    now_ += 30000;
    EXPECT_TRUE(handler_.check_link());
    EXPECT_TRUE(link_.sent().empty());
    now_ += 1;
    EXPECT_TRUE(handler_.check_link());
    EXPECT_EQ(link_.stream(), reply(8, 3, msg_id::keep_alive));
    now_ += 550;
    EXPECT_TRUE(handler_.check_link());
    EXPECT_EQ(link_.sent().size(), 1u);
    now_ += 30000 - 550 + 1;
    handler_.check_link();
    EXPECT_EQ(link_.sent().size(), 2u);
}

// Catches a session that the link check reports as up while logged out.
TEST_F(ProtocolHandlerTest, LinkCheckLoggedOutAnswersFalse)
{
    EXPECT_FALSE(handler_.check_link());
    EXPECT_TRUE(target_.calls().empty());
}

// Catches reports with wrong codes or a wrong session in their header.
TEST_F(ProtocolHandlerTest, ReportsCarryTheirCodesAndSession)
{
    enter(4);
    handler_.report_failed(0x10, false);
    handler_.report_failed(0x11, true);
    handler_.report_covered(5, 9);
    handler_.report_served(7, -3);
    bytes f1, f2;
    put32(f1, 0x10);
    put16(f1, 1);
    put16(f1, 4);
    put32(f2, 0x11);
    put16(f2, 2);
    put16(f2, 3);
    EXPECT_EQ(
        link_.stream(),
        concat({reply(16, 3, msg_id::image_failed, f1), reply(16, 3, msg_id::image_failed, f2),
                reply(18, 3, msg_id::image_covered, {0, 6, 0, 0, 0, 5, 0, 0, 0, 9}),
                reply(16, 3, msg_id::image_served, {0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFD})}));
}

// Catches a reset that leaves chunks queued, keeps the tail, or keeps queueing afterwards.
TEST_F(ProtocolHandlerTest, ResetDiscardsInputAndStopsQueueing)
{
    enter(4);
    const bytes half = message(msg_id::display_request, {0, 0, 0, 1});
    handler_.on_data(reinterpret_cast<const char*>(half.data()), 9, 1);
    handler_.process_input();
    handler_.on_data(reinterpret_cast<const char*>(half.data() + 9), 3, 1);
    handler_.reset();
    EXPECT_FALSE(signalled(handler_.input_signal()));
    handler_.on_data("abc", 3, 1);
    EXPECT_FALSE(signalled(handler_.input_signal()));
    handler_.enable();
    feed(message(msg_id::link_check));
    EXPECT_TRUE(target_.calls().empty());
    EXPECT_EQ(handler_.state().state(), 4u) << "reset must keep the session state";
}

// Catches a position sync answered without a listener to take the sample.
TEST_F(ProtocolHandlerTest, WithoutListenerStateAndAcksStillHappen)
{
    handler_.set_listener(nullptr);
    feed(concat({path_to(2), message(msg_id::start_acquisition, utf16_body(u"A")),
                 message(msg_id::position_sync, {0, 0, 0, 2, 0})}));
    EXPECT_EQ(handler_.state().state(), 4u);
    ASSERT_EQ(link_.sent().size(), 2u);
    EXPECT_EQ(link_.sent()[1], reply(12, 3, msg_id::start_acquisition_ack, {0, 0, 0, 0}));
}

// Catches reports of worker threads mixed with each other or with the host thread's replies.
TEST_F(ProtocolHandlerTest, ConcurrentReportsComeOutWholeAndUnmixed)
{
    enter(4);
    constexpr int per_thread = 400;
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([this, t] {
            for (int i = 0; i < per_thread; ++i)
                handler_.report_served(std::uint32_t(t * per_thread + i), t * per_thread + i);
        });
    for (int i = 0; i < per_thread; ++i)
        feed(message(msg_id::link_check));
    for (std::thread& w : workers)
        w.join();
    int served = 0;
    int replies = 0;
    for (const bytes& m : link_.sent()) {
        ASSERT_GE(m.size(), 8u);
        ASSERT_EQ(std::size_t(m[0] << 8 | m[1]), m.size());
        const std::uint16_t id = std::uint16_t(m[6] << 8 | m[7]);
        if (id == msg_id::link_check_reply) {
            ASSERT_EQ(m, reply(8, 3, msg_id::link_check_reply));
            ++replies;
            continue;
        }
        ASSERT_EQ(id, msg_id::image_served);
        ASSERT_EQ(std::vector<std::uint8_t>(m.begin() + 8, m.begin() + 12),
                  std::vector<std::uint8_t>(m.begin() + 12, m.end()))
            << "id and position of one report differ";
        ++served;
    }
    EXPECT_EQ(served, 3 * per_thread);
    EXPECT_EQ(replies, per_thread);
}

} // namespace

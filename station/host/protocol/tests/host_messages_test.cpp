/*
 * Checks the host messages and the hardware inventory against literal wire bytes, in both
 * directions. Records are written through a network stream into a buffer of exactly their declared
 * length, and received bytes are read back through the matching input stream. The fixed messages
 * share one table of expected bytes. The inventory, whose length varies, has its own tests for
 * copying, for input that runs out and for the limits of its 16-bit count and length.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/host/protocol/host_messages.h"
#include "station/host/protocol/hw_inventory_wrapper_v1.h"
#include "streams/network_instream.h"
#include "streams/network_outstream.h"
#include "streams/stipple_inbuf.h"
#include "streams/stipple_outbuf.h"
#include "streams/stream_error.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Writes a record into a buffer of exactly its total length, as the handler does.
template <class Record> bytes encode(const Record& r, std::uint16_t total)
{
    // The filler is neither 0 nor a usual field value, so a byte that the record fails to write
    // does not pass for a zero.
    bytes buf(total, 0xEE);
    stipple_outbuf out;
    out.add(buf.data(), buf.size());
    network_outstream net(out);
    write(net, r);
    // The buffer takes its size from the declared length, so room left over means that the header
    // promises more than the record writes.
    EXPECT_EQ(out.remainder(), 0u) << "record wrote fewer bytes than its length";
    return buf;
}

// Relies on the record's default header already carrying its length, so a test need not set it.
template <class Record> bytes encode(const Record& r)
{
    return encode(r, r.header.total_length);
}

// One message as encoded and as expected. The name also becomes part of the test's name.
struct golden_case
{
    std::string name;
    bytes actual;
    bytes expected;
};

// The records are encoded while the suite's parameters are built, before any test body runs. Each
// array starts with the four header words: length, session, reserved and id. Fields left unset
// show the record's defaults, such as session 0.
std::vector<golden_case> golden_cases()
{
    std::vector<golden_case> cases;
    msg_image_served served;
    served.header.session = 0x0102;
    served.request_id = 7;
    // A negative value checks the sign on the wire: -3 is FF FF FF FD. The total is the 8-byte
    // header plus two 4-byte fields, 16.
    served.position = -3;
    cases.push_back({"Served",
                     encode(served),
                     {0, 16, 1, 2, 0, 0, 0x16, 0x45, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFD}});
    // The body opens with a constant word, 6, ahead of the two ids, so the total is 8 + 2 + 4 + 4
    // = 18.
    msg_image_covered covered;
    covered.request_id = 5;
    covered.covering_id = 9;
    cases.push_back({"Covered",
                     encode(covered),
                     {0, 18, 0, 0, 0, 0, 0x16, 0x35, 0, 6, 0, 0, 0, 5, 0, 0, 0, 9}});
    msg_image_failed failed;
    failed.header.session = 3;
    failed.request_id = 0x01020304;
    failed.code_a = 1;
    failed.code_b = 4;
    cases.push_back(
        {"Failed", encode(failed), {0, 16, 0, 3, 0, 0, 0x16, 0x33, 1, 2, 3, 4, 0, 1, 0, 4}});
    // Four words and three version words follow the header: 8 + 8 + 6 = 22, or 0x16 in the length
    // word.
    msg_login_reply login;
    login.header.session = 3;
    login.words[0] = 1;
    login.words[1] = 2;
    login.words[2] = 9;
    login.words[3] = 9;
    login.major = 2;
    login.minor = 1;
    login.build = 7;
    cases.push_back({"LoginReply", encode(login), {0x00, 0x16, 0x00, 0x03, 0x00, 0x00, 0x00, 0x11,
                                                   0x00, 0x01, 0x00, 0x02, 0x00, 0x09, 0x00, 0x09,
                                                   0x00, 0x02, 0x00, 0x01, 0x00, 0x07}});
    msg_not_logged_in not_logged_in;
    // This session is a field of the body; the one in the header stays 0, as the expected bytes
    // show.
    not_logged_in.session = 9;
    cases.push_back({"NotLoggedIn", encode(not_logged_in), {0, 10, 0, 0, 0, 0, 0, 8, 0, 9}});
    // The word 1 before the rejected id is the record's default and is not set here.
    msg_rejected rejected;
    rejected.rejected_id = 0x10;
    cases.push_back({"Rejected", encode(rejected), {0, 12, 0, 0, 0, 0, 0x20, 0x01, 0, 1, 0, 0x10}});
    msg_status status;
    status.header.session = 4;
    status.count = -2;
    status.clock = 0x0A0B0C0D;
    cases.push_back({"Status",
                     encode(status),
                     {0, 16, 0, 4, 0, 0, 0x40, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0x0A, 0x0B, 0x0C, 0x0D}});
    msg_position_sync sync;
    sync.header.session = 4;
    sync.clock = 0x11223344;
    // The flag takes a single byte, which makes the total odd: 8 + 4 + 1 = 13.
    sync.flag = true;
    cases.push_back(
        {"PositionSync", encode(sync), {0, 13, 0, 4, 0, 0, 0, 0x2A, 0x11, 0x22, 0x33, 0x44, 1}});
    // The start acknowledgements carry four zero bytes after the header, while the stop and
    // simulation ones below are a bare header of 8 bytes.
    msg_start_acquisition_ack start_ack;
    start_ack.header.session = 4;
    cases.push_back({"StartAck", encode(start_ack), {0, 12, 0, 4, 0, 0, 0x19, 0x11, 0, 0, 0, 0}});
    msg_start_run_ack run_ack;
    cases.push_back({"StartRunAck", encode(run_ack), {0, 12, 0, 0, 0, 0, 0x1B, 0x11, 0, 0, 0, 0}});
    cases.push_back(
        {"StopAck", encode(msg_stop_acquisition_ack{}), {0, 8, 0, 0, 0, 0, 0x19, 0x13}});
    cases.push_back({"StopRunAck", encode(msg_stop_run_ack{}), {0, 8, 0, 0, 0, 0, 0x1B, 0x13}});
    cases.push_back(
        {"SimulationOnAck", encode(msg_simulation_on_ack{}), {0, 8, 0, 0, 0, 0, 0x19, 0x15}});
    cases.push_back(
        {"SimulationOffAck", encode(msg_simulation_off_ack{}), {0, 8, 0, 0, 0, 0, 0x19, 0x17}});
    cases.push_back({"KeepAlive", encode(msg_keep_alive{}), {0, 8, 0, 0, 0, 0, 0, 0x28}});
    cases.push_back(
        {"KeepAliveReply", encode(msg_keep_alive_reply{}), {0, 8, 0, 0, 0, 0, 0, 0x29}});
    cases.push_back(
        {"LinkCheckReply", encode(msg_link_check_reply{}), {0, 8, 0, 0, 0, 0, 0, 0x19}});
    return cases;
}

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// structure.
void PrintTo(const golden_case& c, std::ostream* os)
{
    *os << c.name;
}

class GoldenBytesTest : public ::testing::TestWithParam<golden_case>
{
};

// Catches any field written in the wrong order, width or byte order, or a wrong length or id.
TEST_P(GoldenBytesTest, RecordWritesExactWireBytes)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// GoogleTest needs unique names made of letters, digits and underscores here, so the case names
// hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Messages, GoldenBytesTest, ::testing::ValuesIn(golden_cases()),
                         [](const auto& info) { return info.param.name; });

// Catches a record whose header length does not match the bytes its write produces.
TEST(HostMessagesTest, HeaderLengthEqualsBytesWritten)
{
    // The size compared is the header's length, since encode sizes its buffer from it; the
    // remainder check inside encode ties that length to the bytes written.
    EXPECT_EQ(encode(msg_image_served{}).size(), 16u);
    EXPECT_EQ(encode(msg_image_covered{}).size(), 18u);
    EXPECT_EQ(encode(msg_position_sync{}).size(), 13u);
    EXPECT_EQ(msg_login_reply{}.header.total_length, 22);
    EXPECT_EQ(msg_image_covered{}.constant, 6);
}

// Catches a received body read in the wrong order or width.
TEST(HostMessagesTest, ReadsRequestBodiesInWireOrder)
{
    // A body alone, without its header: id 0x21, position FF FF FF F0 for -16, length 01 80 for
    // 384, flags 1, then the ignored word and the ignored long. These are 18 bytes, and all must
    // be used up.
    const bytes wire = {0,    0, 0, 0x21, 0xFF, 0xFF, 0xFF, 0xF0, 0x01,
                        0x80, 0, 1, 0xAB, 0xCD, 0x7F, 0,    0,    1};
    stipple_inbuf in;
    in.add(wire.data(), wire.size());
    network_instream net(in);
    msg_image_request r;
    read_long_form(net, r);
    EXPECT_EQ(r.request_id, 0x21u);
    EXPECT_EQ(r.position, -16);
    EXPECT_EQ(r.length, 0x180);
    EXPECT_EQ(r.flags, 1);
    EXPECT_EQ(r.ignored, 0xABCD);
    EXPECT_EQ(r.ignored_long, 0x7F000001);
    EXPECT_EQ(in.remainder(), 0u);
}

// Catches a header read or written in another order than length, session, reserved, id.
TEST(HostMessagesTest, HeaderRoundTripsFourWordsInOrder)
{
    bytes buf(8);
    stipple_outbuf out;
    out.add(buf.data(), buf.size());
    network_outstream net_out(out);
    // Eight different byte values, so that any swap of words or of bytes within a word shows.
    msg_header::write(net_out, msg_header(0x0102, 0x0304, 0x0506, 0x0708));
    EXPECT_EQ(buf, (bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    stipple_inbuf in;
    in.add(buf.data(), buf.size());
    network_instream net_in(in);
    msg_header h;
    msg_header::read(net_in, h);
    EXPECT_EQ(h.total_length, 0x0102);
    EXPECT_EQ(h.session, 0x0304);
    EXPECT_EQ(h.reserved, 0x0506);
    EXPECT_EQ(h.id, 0x0708);
}

// Catches an inventory that does not go out as the host expects it: 24 bytes, one entry.
TEST(HwInventoryTest, OneEntryInventoryIsTwentyFourBytes)
{
    // A new inventory already holds one entry, whose 12 bytes are zero. With the 8-byte header and
    // two words the total is 24.
    hw_inventory_wrapper_v1 inv;
    inv.set_session(0x0203);
    bytes buf(inv.total_length());
    stipple_outbuf out;
    out.add(buf.data(), buf.size());
    network_outstream net(out);
    inv.write(net);
    bytes expected = {0, 24, 2, 3, 0, 0, 0x12, 0x11, 0, 1, 0, 1};
    expected.resize(24, 0);
    EXPECT_EQ(buf, expected);
    EXPECT_EQ(inv.version(), 1);
}

class HwInventoryEntriesTest : public ::testing::Test
{
  protected:
    // The first entry exists from construction and is filled in place; only the others go through
    // add_entry. The values 1 to 18 differ, so a lost or swapped word shows. Three entries give a
    // total of 12 + 3 * 12 = 48.
    void SetUp() override
    {
        *inv_.entry(0) = {1, 2, 3, 4, 5, 6};
        inv_.add_entry({7, 8, 9, 10, 11, 12});
        inv_.add_entry({13, 14, 15, 16, 17, 18});
    }
    bytes encoded() const
    {
        bytes buf(inv_.total_length());
        stipple_outbuf out;
        out.add(buf.data(), buf.size());
        network_outstream net(out);
        inv_.write(net);
        return buf;
    }
    hw_inventory_wrapper_v1 inv_;
};

// Catches lost or reordered further entries in add, write, read or copy.
TEST_F(HwInventoryEntriesTest, ThreeEntriesRoundTripAndCopy)
{
    ASSERT_EQ(inv_.entry_count(), 3);
    ASSERT_EQ(inv_.total_length(), 48);
    const bytes wire = encoded();
    ASSERT_EQ(wire.size(), 48u);
    stipple_inbuf in;
    in.add(wire.data(), wire.size());
    network_instream net(in);
    hw_inventory_wrapper_v1 back;
    back.read(net);
    ASSERT_EQ(back.entry_count(), 3);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(*back.entry(i), *inv_.entry(i)) << "entry " << i;
    // An index at or past the count must give null, not the address behind the last entry.
    EXPECT_EQ(back.entry(3), nullptr);
    hw_inventory_wrapper_v1 copy(inv_);
    hw_inventory_wrapper_v1 assigned;
    assigned = inv_;
    // Assigning an object to itself must not free or clear the entries that it is about to copy.
    assigned = assigned;
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(*copy.entry(i), *inv_.entry(i));
        EXPECT_EQ(*assigned.entry(i), *inv_.entry(i));
    }
    // Equal values would also come from a shared array, so the addresses are compared.
    EXPECT_NE(copy.entry(2), inv_.entry(2)) << "copy shares the further entries";
}

// Catches a read that runs out midway and leaves a count larger than the entries it holds.
TEST_F(HwInventoryEntriesTest, ReadThatRunsOutLeavesRecordUnchanged)
{
    bytes wire = encoded();
    // The cut falls 4 bytes into the third entry, as the first 12 bytes and two entries take 36.
    // The count of 3 has been read by then, so the record may take over count, length and entries
    // only after the whole read has succeeded.
    wire.resize(40);
    hw_inventory_wrapper_v1 target;
    stipple_inbuf in;
    in.add(wire.data(), wire.size());
    network_instream net(in);
    EXPECT_THROW(target.read(net), stream_error);
    // These are the values of a new inventory, so nothing of the failed read has stuck.
    EXPECT_EQ(target.entry_count(), 1);
    EXPECT_EQ(target.entry(1), nullptr);
    EXPECT_EQ(target.total_length(), 24);
}

// Reads an inventory from wire bytes.
hw_inventory_wrapper_v1 read_inventory(const bytes& wire)
{
    stipple_inbuf in;
    in.add(wire.data(), wire.size());
    network_instream net(in);
    hw_inventory_wrapper_v1 inv;
    inv.read(net);
    return inv;
}

// Catches an entry added after a read of no entries being written before the start of an
// empty array instead of becoming the first entry.
TEST(HwInventoryLimitsTest, EntryAddedAfterReadOfNoEntriesBecomesTheFirst)
{
    // The count, the word after the header, is 0, so even the entry that a new inventory starts
    // with is gone after the read.
    hw_inventory_wrapper_v1 inv = read_inventory({0, 12, 0, 5, 0, 0, 0x12, 0x11, 0, 0, 0, 0});
    ASSERT_EQ(inv.entry_count(), 0);
    EXPECT_TRUE(inv.add_entry({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(inv.entry_count(), 1);
    EXPECT_EQ(*inv.entry(0), (hw_inventory_entry{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(inv.entry(1), nullptr);
    // Adding must also move the length on, from the 12 that was read to 24.
    ASSERT_EQ(inv.total_length(), 24);
    bytes buf(24);
    stipple_outbuf out;
    out.add(buf.data(), buf.size());
    network_outstream net(out);
    inv.write(net);
    // Session 5 survives from the read. The word after the count goes out as 1, although it came
    // in as 0.
    EXPECT_EQ(buf, (bytes{0, 24, 0, 5, 0, 0, 0x12, 0x11, 0, 1, 0, 1,
                          0, 1,  0, 2, 0, 3, 0,    4,    0, 5, 0, 6}));
}

// Catches a count of 65535 wrapping to 0 when one more entry is added.
TEST(HwInventoryLimitsTest, FullCountRefusesAnotherEntry)
{
    // The header claims 24 bytes while the count says 65535, and the read must follow the count.
    // The small length also keeps this test away from the length limit covered below.
    bytes wire{0, 24, 0, 5, 0, 0, 0x12, 0x11, 0xFF, 0xFF, 0, 1};
    wire.resize(wire.size() + 0xFFFFu * hw_inventory_wrapper_v1::entry_size, 0);
    // Marks the low byte of the last word of the last entry, so the check at index 0xFFFE proves
    // that the read reached the very end.
    wire.back() = 7;
    hw_inventory_wrapper_v1 inv = read_inventory(wire);
    ASSERT_EQ(inv.entry_count(), 0xFFFF);
    EXPECT_FALSE(inv.add_entry({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(inv.entry_count(), 0xFFFF);
    EXPECT_EQ(inv.total_length(), 24);
    EXPECT_EQ((*inv.entry(0xFFFE))[5], 7);
}

// Catches a total length that wraps past 65535 bytes, after which the header no longer says
// how many bytes are sent.
TEST(HwInventoryLimitsTest, EntriesStopWhereTheTotalLengthWouldPass65535)
{
    hw_inventory_wrapper_v1 inv;
    // Starts at 1 because index 0 is already taken, so each added entry holds its own index in its
    // first word.
    std::uint16_t n = 1;
    while (inv.add_entry({n, 0, 0, 0, 0, 0}))
        ++n;
    // 12 + 5460 * 12 = 65532 still fits in 16 bits; one entry more would make 65544 and wrap to 8.
    EXPECT_EQ(inv.entry_count(), 5460);
    EXPECT_EQ(inv.total_length(), 65532);
    bytes buf(inv.total_length());
    stipple_outbuf out;
    out.add(buf.data(), buf.size());
    network_outstream net(out);
    inv.write(net);
    EXPECT_EQ(out.remainder(), 0u) << "the header's length must equal the bytes written";
    // The last entry fills the final 12 bytes and begins with its index, 5459 or 0x1553, sent as
    // 0x15, 0x53.
    EXPECT_EQ(buf[buf.size() - 12], 5459 >> 8);
    EXPECT_EQ(buf[buf.size() - 11], 5459 & 0xFF);
}

} // namespace

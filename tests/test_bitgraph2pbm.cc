// bitgraph2pbm as a program: its messages, several streams, --info (--help
// and --version are in test_program.cc). The decoder's in-process tests that
// need no POSIX system, round trips among them, are in test_decoder.cc.
#include "convert_in_process.h"
#include "reference.h"
#include "run/streams.h"
#include "run_program.h"
#include "signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string encoder = PBM2BITGRAPH_PATH;
const std::string decoder = BITGRAPH2PBM_PATH;

// The fields that end a stream's --info line, for a stream of chars
// characters: the time at ten bits a character, in tenths of a second
// rounded to the nearest, a half up.
std::string wait_fields(std::size_t chars) {
  std::string fields = " chars=" + std::to_string(chars);
  for (long long baud : {9600LL, 19200LL, 38400LL}) {
    long long tenths = (static_cast<long long>(chars) * 200 + baud) / (2 * baud);
    fields += " at-" + std::to_string(baud) + "=" + std::to_string(tenths / 10) + "." +
              std::to_string(tenths % 10) + "s";
  }
  return fields;
}

// How every message that refuses a carriage return ends.
const std::string mend_crlf =
    "; a stream holds no CR, so tr -d '\\r' < damaged.bg > fixed.bg mends it\n";

TEST(Bitgraph2pbm, MessagesOfTheProgram) {
  const struct {
    std::vector<std::string> args;
    std::string stream;
    std::string err;
  } cases[] = {
      {{},
       "\33P:3;17;1s\n!\33\\\n",
       "bitgraph2pbm: byte 12: the terminator comes after 1 of the 2 words the header "
       "needs\n"},
      {{},
       "\33P:3;15;2s\n0!\33\\\n",
       "bitgraph2pbm: byte 12: row 2 has a pixel set past its end\n"},
      {{},
       "\33P:3;16;-1s\n",
       "bitgraph2pbm: byte 8: the height must not be negative (-1)\n"},
      {{},
       "\33P:3;16;1s\n\r",
       "bitgraph2pbm: byte 11: byte 0x0D is neither a data character "
       "(0x20-0x7F) nor a line feed between words; the stream seems to have CRLF line "
       "ends" +
           mend_crlf},
      {{"--info"},
       "\33",
       "bitgraph2pbm: byte 1: the input ended before the terminator\n"},
      {{"--bogus"}, "", "bitgraph2pbm: unknown argument '--bogus' (see --help)\n"},
      // options are matched whole, not by their start
      {{"--plain-text"},
       "",
       "bitgraph2pbm: unknown argument '--plain-text' (see --help)\n"},
      {{"--inf"}, "", "bitgraph2pbm: unknown argument '--inf' (see --help)\n"},
      {{"--info2"}, "", "bitgraph2pbm: unknown argument '--info2' (see --help)\n"},
      // An argument is shown with its control bytes escaped: still one line,
      // and no control reaches the terminal.
      {{"--x\ny"}, "", "bitgraph2pbm: unknown argument '--x\\x0Ay' (see --help)\n"},
      {{"-\r\33[2J\t"},
       "",
       "bitgraph2pbm: unknown argument '-\\x0D\\x1B[2J\\x09' (see --help)\n"},
      {{"photo.bg"},
       "",
       "bitgraph2pbm: unknown argument 'photo.bg': the stream is read from standard "
       "input: bitgraph2pbm < photo.bg\n"},
      // A name the shell would not take as it stands is still named, but the
      // command shows image.bg in its place.
      {{"--plain", "my photo.bg"},
       "",
       "bitgraph2pbm: unknown argument 'my photo.bg': the stream is read from standard "
       "input: bitgraph2pbm < image.bg\n"},
      {{"~"},
       "",
       "bitgraph2pbm: unknown argument '~': the stream is read from standard input: "
       "bitgraph2pbm < image.bg\n"},
      {{"photo\n.bg"},
       "",
       "bitgraph2pbm: unknown argument 'photo\\x0A.bg': the stream is read from standard "
       "input: bitgraph2pbm < image.bg\n"},
      {{},
       "P4\n16 1\n\xFF\xFF",
       "bitgraph2pbm: byte 0: the input looks like a PBM image, not a BitGraph stream: "
       "pbm2bitgraph converts it\n"},
      {{"--info"},
       "P1\n# a plain image\n1 1\n1\n",
       "bitgraph2pbm: byte 0: the input looks like a PBM image, not a BitGraph stream: "
       "pbm2bitgraph converts it\n"},
      {{},
       "\xFF\xD8\xFF\xE0",
       "bitgraph2pbm: byte 0: the input looks like a JPEG image, not a BitGraph stream: "
       "img2bitgraph converts it into one (or turn it into PBM, then pbm2bitgraph "
       "converts it)\n"},
      {{},
       "\xFF\x4F\xFF\x51",
       "bitgraph2pbm: byte 0: the input looks like a JPEG 2000 image, not a BitGraph "
       "stream: turn it into PBM, then pbm2bitgraph converts it\n"},
      {{},
       "\33P:3;16;1s\r\n0\33\\\r\n",
       "bitgraph2pbm: byte 10: byte 0x0D does not fit the graphics header (ESC P : code "
       "; "
       "width ; height s, line feed); the stream seems to have CRLF line ends" +
           mend_crlf},
      {{},
       "\33P:3;16;100s\n" + std::string(76, '0') + "\r\n0",
       "bitgraph2pbm: byte 89: byte 0x0D is neither a data character (0x20-0x7F) nor a "
       "line feed between words; the stream seems to have CRLF line ends" +
           mend_crlf},
      {{},
       "\33P:3;16;1s\n \33\\\n",
       "bitgraph2pbm: byte 11: the word is minus zero (last character 0x20 on magnitude "
       "0); zero is written as 0x30\n"},
      {{},
       "\33P:3;16;1s\n`@0\33\\\n",
       "bitgraph2pbm: byte 11: the word is out of the 16-bit range\n"},
      // A word cut short: by the terminator or a line feed, at the byte that
      // came in place of its last character; by the end of the input, as any
      // stream that ends early. The long ones are cut after the words that a
      // vector path decodes a block at a time.
      {{},
       "\33P:3;16;1s\nA\33\\\n",
       "bitgraph2pbm: byte 12: a word ends without its last character\n"},
      {{},
       "\33P:3;32;1s\n0A\n0\33\\\n",
       "bitgraph2pbm: byte 13: a word ends without its last character\n"},
      {{},
       "\33P:3;16;200s\n" + std::string(150, '0') + "A\33\\\n",
       "bitgraph2pbm: byte 164: a word ends without its last character\n"},
      {{"--plain"},
       "\33P:3;16;200s\n" + std::string(150, '0') + "AB\n0",
       "bitgraph2pbm: byte 165: a word ends without its last character\n"},
      {{},
       "\33P:3;16;1s\nA",
       "bitgraph2pbm: byte 12: the input ended before the terminator\n"},
      {{"--info"},
       "\33P:3;16;200s\n" + std::string(150, '0') + "AB",
       "bitgraph2pbm: byte 165: the input ended before the terminator\n"},
  };
  for (const auto &c : cases) {
    program_run run = run_program(decoder, c.args, c.stream);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
  program_run full = run_program(decoder, {}, "\33P:3;16;1s\n0\33\\\n", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "bitgraph2pbm: cannot write to standard output: No space left on device\n");
}

// An image file given instead of a stream is named by its signature at its
// shortest, with what to do, whatever the output; one byte less, and a
// look-alike, name nothing and get the usual message.
TEST(Bitgraph2pbm, ImageFilesGetAHint) {
  const std::string no_header = "does not fit the graphics header";
  for (const auto &sig : signatures) {
    if (sig.format == file_format::bitgraph)
      continue; // its own format
    std::string advice =
        sig.format == file_format::pbm ? ": pbm2bitgraph converts it\n"
        : img2bitgraph_reads(sig.format)
            ? ": img2bitgraph converts it into one (or turn it into PBM, then "
              "pbm2bitgraph converts it)\n"
            : ": turn it into PBM, then pbm2bitgraph converts it\n";
    for (const auto &mode : {std::vector<std::string>{}, {"--plain"}, {"--info"}}) {
      program_run run = run_program(decoder, mode, sig.shortest);
      EXPECT_EQ(run.status, 1) << sig.name;
      EXPECT_EQ(run.out, "") << sig.name;
      EXPECT_EQ(run.err, "bitgraph2pbm: byte 0: the input looks like " +
                             std::string(sig.name) + ", not a BitGraph stream" + advice)
          << sig.name;
    }
    program_run cut =
        run_program(decoder, {}, sig.shortest.substr(0, sig.shortest.size() - 1));
    EXPECT_EQ(cut.status, 1) << sig.name;
    EXPECT_NE(cut.err.find("bitgraph2pbm: byte 0: "), std::string::npos) << sig.name;
    EXPECT_NE(cut.err.find(no_header), std::string::npos) << sig.name << ": " << cut.err;
  }
  // An SVG after its prolog (the documents themselves: test_pbm_read.cc).
  EXPECT_EQ(run_program(decoder, {}, std::end(svg_documents)[-1]).err,
            "bitgraph2pbm: byte 0: the input looks like an SVG image, not a BitGraph "
            "stream: turn it into PBM, then pbm2bitgraph converts it\n");
  for (const auto &text : signature_look_alikes) {
    program_run run = run_program(decoder, {"--plain"}, text);
    EXPECT_EQ(run.status, 1) << text;
    EXPECT_NE(run.err.find(no_header), std::string::npos) << text << ": " << run.err;
  }
  // An empty input is said to be empty, whatever the output.
  for (const auto &mode : {std::vector<std::string>{}, {"--plain"}, {"--info"}}) {
    program_run run = run_program(decoder, mode, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "bitgraph2pbm: not a BitGraph stream: the input is empty\n");
  }
}

TEST(Bitgraph2pbm, Info) {
  const struct {
    std::vector<std::string> encoder_args;
    std::string image;
    std::string line;
  } cases[] = {
      {{},
       "P4 5 0\n",
       "code=3 lead-in=none width=5 height=0 words=0 data-lines=0 longest-line=0"},
      {{"7", "-2", "5"},
       "P1 17 2\n10101010101010101\n01010101010101010\n",
       "lead-in=-2;5 count=1\n"
       "code=7 lead-in=1 width=17 height=2 words=4 data-lines=1 longest-line=10"},
      {{},
       "P4 16 77\n"s + std::string(154, '\0'),
       "code=3 lead-in=none width=16 height=77 words=77 data-lines=2 longest-line=76"},
  };
  for (const auto &c : cases) {
    program_run stream = run_program(encoder, c.encoder_args, c.image);
    program_run info = run_program(decoder, {"--info"}, stream.out);
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, c.line + wait_fields(stream.out.size()) + "\n");
  }
}

// Lead-ins as --info writes them: each run of equal ones in a row on a line
// of its own, as the run ends, and none kept for the image; for each stream
// anew; a stream cut among them, or in the header after them, has had its
// lead-ins written before the message.
TEST(Bitgraph2pbm, InfoLeadIns) {
  auto lead_in = [](const std::string &pair) { return "\33:" + pair + "m"; };
  auto line = [](const std::string &pair, long long count) {
    return "lead-in=" + pair + " count=" + std::to_string(count) + "\n";
  };
  const std::string stream = "\33P:9;17;1s\n`@ 0\33\\\n";
  // The line of a stream of these bytes, lead-ins and all.
  auto summary = [](const std::string &lead_ins, const std::string &bytes) {
    return "code=9 lead-in=" + lead_ins +
           " width=17 height=1 words=2 data-lines=1 longest-line=4" +
           wait_fields(bytes.size()) + "\n";
  };
  // Long runs of one value, and changing ones: a b alike, then a alike.
  std::string runs, run_lines;
  for (int i = 0; i < 50000; ++i)
    runs += lead_in("1;2");
  run_lines += line("1;2", 50000);
  const char *alternating[] = {"3;4", "3;-6", "-5;-6"};
  for (int i = 0; i < 25000; ++i) {
    runs += lead_in(alternating[i % 3]);
    run_lines += line(alternating[i % 3], 1);
  }
  for (int i = 0; i < 25000; ++i)
    runs += lead_in("7;8");
  run_lines += line("7;8", 25000);
  // A thousand that all differ.
  std::string distinct, distinct_lines;
  for (int i = 0; i < 1000; ++i) {
    std::string pair = std::to_string(i) + ";" + std::to_string(-7 * i);
    distinct += lead_in(pair);
    distinct_lines += line(pair, 1);
  }
  const std::string extremes = "-2147483648;2147483647";
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
  } cases[] = {
      {"two",
       {"--info"},
       lead_in("1;2") + lead_in("3;4") + stream,
       0,
       line("1;2", 1) + line("3;4", 1) +
           summary("2", lead_in("1;2") + lead_in("3;4") + stream),
       ""},
      {"the numbers' extremes",
       {"--info"},
       lead_in(extremes) + lead_in(extremes) + stream,
       0,
       line(extremes, 2) + summary("2", lead_in(extremes) + lead_in(extremes) + stream),
       ""},
      {"runs, in two streams",
       {"--info"},
       runs + stream + runs + stream,
       0,
       run_lines + summary("100000", runs + stream) + run_lines +
           summary("100000", runs + stream),
       ""},
      {"runs, for the image", {}, runs + stream, 0, "P4\n17 1\n\x80\0\0"s, ""},
      {"every one of a thousand, in two streams",
       {"--info"},
       distinct + stream + lead_in("9;9") + distinct + stream,
       0,
       distinct_lines + summary("1000", distinct + stream) + line("9;9", 1) +
           distinct_lines + summary("1001", lead_in("9;9") + distinct + stream),
       ""},
      {"cut among them",
       {"--info"},
       distinct + "\33:1;",
       1,
       distinct_lines,
       "bitgraph2pbm: byte " + std::to_string(distinct.size() + 4) +
           ": the input ended before the terminator\n"},
      {"the header after them fails",
       {"--info"},
       runs + "\33P:9;17;-1s\n",
       1,
       run_lines,
       "bitgraph2pbm: byte " + std::to_string(runs.size() + 8) +
           ": the height must not be negative (-1)\n"},
  };
  for (const auto &c : cases) {
    program_run run = run_program(decoder, c.args, c.input);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_TRUE(run.out == c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

// --info keeps nothing per lead-in: within an address space that holds the
// program but not a list of the lead-ins (nor of their runs), half a
// million that alternate get their lines.
TEST(Bitgraph2pbm, InfoLeadInsInLittleMemory) {
  if (program_command(decoder).size() > 1)
    GTEST_SKIP() << "an emulator's own address space is not the program's";
  auto run_limited = [&](const char *option, const std::string &input) {
    return run_program(
        "/bin/sh", {"-c", "ulimit -v 4096\nexec \"$0\" " + std::string(option), decoder},
        input);
  };
  // A build linked dynamically or with a sanitizer needs more to start.
  if (run_limited("--version", "").status != 0)
    GTEST_SKIP() << "the program does not start within the limit";
  std::string input, lines;
  for (int i = 0; i < 250000; ++i) {
    input += "\33:1;2m\33:3;4m";
    lines += "lead-in=1;2 count=1\nlead-in=3;4 count=1\n";
  }
  input += "\33P:9;17;1s\n`@ 0\33\\\n";
  lines += "code=9 lead-in=500000 width=17 height=1 words=2 data-lines=1 longest-line=4" +
           wait_fields(input.size()) + "\n";
  program_run run = run_limited("--info", input);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out == lines);
  EXPECT_EQ(run.err, "");
}

// What --info counts starts again with each stream: after a stream with
// lead-ins, long lines and many words, the next stream's line has only its
// own, whether it ends well or fails; a header that fails after a whole
// stream gets no line.
TEST(Bitgraph2pbm, InfoStartsAgainForEachStream) {
  const std::string first = "\33:5;5m\33:5;5m\33P:3;64;2s\n000000\n00\33\\\n";
  const std::string first_lines =
      "lead-in=5;5 count=2\n"
      "code=3 lead-in=2 width=64 height=2 words=8 data-lines=2 longest-line=6" +
      wait_fields(first.size()) + "\n";
  const std::string second = "\33:5;5m\33P:4;16;2s\n0\n0\33\\\n";
  const std::string third = "\33P:5;0;3s\n\33\\\n";
  const struct {
    const char *what;
    std::string streams;
    std::string out, err;
  } cases[] = {
      {"streams that end well", first + second + third,
       first_lines + "lead-in=5;5 count=1\n" +
           "code=4 lead-in=1 width=16 height=2 words=2 data-lines=2 longest-line=1" +
           wait_fields(second.size()) + "\n" +
           "code=5 lead-in=none width=0 height=3 words=0 data-lines=0 longest-line=0" +
           wait_fields(third.size()) + "\n",
       ""},
      {"a stream that fails in its data", first + "\33P:6;32;1s\n0",
       first_lines +
           "code=6 lead-in=none width=32 height=1 words=1 data-lines=1 longest-line=1" +
           wait_fields(12) + "\n",
       "bitgraph2pbm: byte " + std::to_string(first.size() + 12) +
           ": the input ended before the terminator\n"},
      {"a header that fails", first + "\33:7;7m\33P:3;1",
       first_lines + "lead-in=7;7 count=1\n",
       "bitgraph2pbm: byte " + std::to_string(first.size() + 12) +
           ": the input ended before the terminator\n"},
  };
  for (const auto &c : cases) {
    program_run run = run_program(decoder, {"--info"}, c.streams);
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

// Several streams one after another, as a terminal would be sent several
// images: each is decoded into its own image, the images (or --info lines)
// one after the other, as when each stream is decoded alone.
TEST(Bitgraph2pbm, SeveralStreamsRoundTripThroughThePrograms) {
  std::mt19937 random(23);
  const std::vector<std::vector<std::string>> arg_sets = {
      {}, {"7", "-2", "5"}, {"1", "2"}, {"9"}};
  std::string streams, raw, plain, info;
  for (int i = 0; i < 4; ++i) {
    int cols = i == 2 ? 0 : 1 + static_cast<int>(random() % 300);
    test_image image = random_image(random, cols, static_cast<int>(random() % 40));
    program_run stream = run_program(encoder, arg_sets[i], raw_pbm(image, false));
    ASSERT_EQ(stream.status, 0);
    program_run alone = run_program(decoder, {"--info"}, stream.out);
    ASSERT_EQ(alone.status, 0);
    // Its longest line, and its characters: all of its bytes.
    EXPECT_NE(
        alone.out.find(" longest-line=" + std::to_string(longest_data_line(stream.out)) +
                       wait_fields(stream.out.size()) + "\n"),
        std::string::npos)
        << alone.out;
    streams += stream.out;
    raw += raw_pbm(image, false);
    plain += decoder_plain_pbm(image);
    info += alone.out;
  }
  const struct {
    std::vector<std::string> args;
    const std::string &out;
  } modes[] = {{{}, raw}, {{"--plain"}, plain}, {{"--info"}, info}};
  for (const auto &m : modes) {
    program_run run = run_program(decoder, m.args, streams);
    EXPECT_EQ(run.status, 0) << m.args.size();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, m.out);
  }
}

// Between and after streams there may be nothing but another stream: the
// bytes are refused where they stand, after what came before was written.
TEST(Bitgraph2pbm, OnlyAnotherStreamMayFollowATerminator) {
  const std::string one = "\33P:3;16;1s\n!\33\\\n";
  const std::string two = "\33:1;2m\33P:3;1;1s\n0\33\\\n";
  const std::string one_pbm = "P4\n16 1\n\xFF\xFF"s;
  const struct {
    const char *what;
    std::string stream;
    bg_error error;
    long long offset;
    std::string out;
  } cases[] = {
      {"junk after", one + "junk", bg_error::not_a_stream, 15, one_pbm},
      {"a second line feed", one + "\n", bg_error::not_a_stream, 15, one_pbm},
      {"CR LF", one.substr(0, 14) + "\r\n", bg_error::not_a_stream, 14, one_pbm},
      {"junk between", one + "x" + two, bg_error::not_a_stream, 15, one_pbm},
      {"a PBM image after", one + "P4\n1 1\n\x80", bg_error::not_a_stream, 15, one_pbm},
      {"a terminator again", one + "\33\\\n", bg_error::bad_header, 16, one_pbm},
      {"a second stream short of words", one + "\33P:3;16;2s\n0\33\\\n",
       bg_error::too_few_words, 27, one_pbm + "P4\n16 2\n\0\0"s},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.stream, decode_output::raw);
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_EQ(d.failure.error, c.error) << c.what;
    EXPECT_EQ(d.failure.offset, c.offset) << c.what;
    EXPECT_EQ(d.out, c.out) << c.what;
  }
  program_run run = run_program(decoder, {}, one + "junk");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, one_pbm);
  EXPECT_EQ(run.err,
            "bitgraph2pbm: byte 15: 'j' after the terminator does not start another "
            "stream\n");
  program_run crlf = run_program(decoder, {}, one.substr(0, 14) + "\r\n");
  EXPECT_EQ(crlf.err, "bitgraph2pbm: byte 14: byte 0x0D after the terminator does not "
                      "start another stream; the stream seems to have CRLF line ends" +
                          mend_crlf);
}

// A read error after a whole stream (an empty pipe that does not wait
// gives EAGAIN) is a failure of the input, not its end: the stream's image
// or line is written, and the error is reported where the input stopped,
// after the terminator's line feed or without one.
TEST(Bitgraph2pbm, ReadErrorAfterAStream) {
  const struct {
    decode_output output;
    std::string stream, out;
  } cases[] = {
      {decode_output::raw, "\33P:3;16;1s\n!\33\\\n", "P4\n16 1\n\xFF\xFF"},
      {decode_output::info, "\33P:3;16;1s\n!\33\\",
       "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 longest-line=1" +
           wait_fields(14) + "\n"},
  };
  static bg_reader reader;
  for (const auto &c : cases) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ASSERT_EQ(write(pipe_fds[1], c.stream.data(), c.stream.size()),
              static_cast<ssize_t>(c.stream.size()));
    fcntl(pipe_fds[0], F_SETFL, fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
    std::FILE *in = fdopen(pipe_fds[0], "rb");
    bg_open(&reader, in);
    bg_failure failure;
    bool ok = decode_streams(&reader, c.output, &failure);
    std::string out(reinterpret_cast<const char *>(out_buffer), out_pending());
    out_discard();
    std::fclose(in);
    close(pipe_fds[1]);
    EXPECT_FALSE(ok) << c.stream;
    EXPECT_EQ(out, c.out);
    char text[256];
    bg_describe(failure, text, sizeof text);
    EXPECT_EQ(text, "byte " + std::to_string(c.stream.size()) +
                        ": read error: Resource temporarily unavailable");
  }
}

// What the CRLF message says to do (take every CR out) mends a stream whose line feeds
// became CR LF on the way: the same image comes back.
TEST(Bitgraph2pbm, TheCrlfMendWorks) {
  std::mt19937 random(16);
  test_image image = random_image(random, 300, 40);
  program_run stream = run_program(encoder, {"7", "1", "2"}, plain_pbm(image, 1));
  ASSERT_EQ(stream.status, 0);
  std::string damaged;
  for (char c : stream.out)
    damaged += c == '\n' ? "\r\n" : std::string(1, c);
  program_run refused = run_program(decoder, {}, damaged);
  EXPECT_EQ(refused.status, 1);
  ASSERT_GE(refused.err.size(), mend_crlf.size());
  EXPECT_EQ(refused.err.substr(refused.err.size() - mend_crlf.size()), mend_crlf);
  std::string without_cr = damaged; // what tr -d '\r' leaves
  std::erase(without_cr, '\r');
  program_run mended = run_program(decoder, {}, without_cr);
  EXPECT_EQ(mended.status, 0);
  EXPECT_EQ(mended.out, raw_pbm(image, false));
}

// --info on a stream that fails after its header writes what it read up to
// the failure, then the message; a header that fails gets no line.
TEST(Bitgraph2pbm, InfoOnAFailingStreamSaysWhatWasRead) {
  const struct {
    const char *what;
    std::string stream;
    std::string out;
    std::string err;
  } cases[] = {
      {"input ends in the data", "\33P:3;16;9s\n0000\n00",
       "code=3 lead-in=none width=16 height=9 words=6 data-lines=2 longest-line=4" +
           wait_fields(18) + "\n",
       "bitgraph2pbm: byte 18: the input ended before the terminator\n"},
      {"too few words", "\33:1;2m\33P:3;17;1s\n!\33\\\n",
       "lead-in=1;2 count=1\n"
       "code=3 lead-in=1 width=17 height=1 words=1 data-lines=1 longest-line=1" +
           wait_fields(18) + "\n",
       "bitgraph2pbm: byte 18: the terminator comes after 1 of the 2 words the header "
       "needs\n"},
      {"bad byte on the second line", "\33P:3;48;1s\n0A0\n0\x01",
       "code=3 lead-in=none width=48 height=1 words=3 data-lines=2 longest-line=3" +
           wait_fields(16) + "\n",
       "bitgraph2pbm: byte 16: byte 0x01 is neither a data character (0x20-0x7F) nor a "
       "line feed between words\n"},
      {"a word too many after a line feed", "\33P:3;16;1s\nA0\n0\33\\",
       "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 longest-line=2" +
           wait_fields(14) + "\n",
       "bitgraph2pbm: byte 14: more words than the 1 the header needs\n"},
      {"bad terminator", "\33P:3;16;2s\n00\33x",
       "code=3 lead-in=none width=16 height=2 words=2 data-lines=1 longest-line=2" +
           wait_fields(14) + "\n",
       "bitgraph2pbm: byte 14: ESC followed by 'x', not the terminator\n"},
      {"header cut short", "\33P:3;16", "",
       "bitgraph2pbm: byte 7: the input ended before the terminator\n"},
      {"second stream fails", "\33P:3;0;0s\n\33\\\n\33P:5;16;1s\n",
       "code=3 lead-in=none width=0 height=0 words=0 data-lines=0 longest-line=0" +
           wait_fields(13) +
           "\ncode=5 lead-in=none width=16 height=1 words=0 data-lines=0 longest-line=0" +
           wait_fields(11) + "\n",
       "bitgraph2pbm: byte 24: the input ended before the terminator\n"},
  };
  for (const auto &c : cases) {
    program_run run = run_program(decoder, {"--info"}, c.stream);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

} // namespace

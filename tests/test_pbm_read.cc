/*
 * Checks the PBM reader from both ends: images it must accept, and inputs it must refuse with the
 * right error, byte and row. Test inputs mostly become real files through open_file_of, and
 * read_from then drives the reader as a caller would: the header first, then one pbm_read_row call
 * per row, up to the first failure. Its read_result carries the header, the pixels at one byte
 * each, the failure and the next unread byte, and the tests compare those. Signature recognition
 * is also tested directly on byte strings, and messages on failures filled in by hand.
 */
#include "byte_streams.h"
#include "pbm/pbm_read.h"
#include "reference.h"
#include "refusals.h"
#include "signatures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;

// The bytes in a real file, as the converter reads its input.
std::FILE *open_file_of(const std::string &bytes) {
  std::FILE *in = open_temporary();
  std::fwrite(bytes.data(), 1, bytes.size(), in);
  // Moves back to the first byte, and is also what C requires between writing to a stream and
  // reading from it.
  std::rewind(in);
  return in;
}

// What one reading attempt gave. The header and pixels are meaningful as a whole only when ok is
// true; after a failure in a later row, pixels still holds the rows before it.
struct read_result {
  pbm_header header;
  std::vector<unsigned char> pixels;
  pbm_failure failure;
  bool ok = false;
  int next_byte = EOF; // what the stream holds after the image
};

// Reads the image and closes the stream.
read_result read_from(std::FILE *in) {
  // Takes over the stream: each way out closes it, so a caller must not use or close it
  // afterwards.
  read_result result;
  if (!pbm_read_header(in, &result.header, &result.failure)) {
    std::fclose(in);
    return result;
  }
  const int cols = result.header.cols;
  // The filler 0xEE is neither 0 nor 1, so a pixel that the reader fails to store in the first row
  // shows up in the comparison.
  std::vector<unsigned char> row(pbm_row_buffer_size(cols), 0xEE);
  for (int r = 0; r < result.header.rows; ++r) {
    // Rows count from 1 and are set before the read, so that a failure in the row already carries
    // its place, as in "row 2 of 3".
    result.failure.row = r + 1;
    result.failure.rows = result.header.rows;
    if (!pbm_read_row(in, row.data(), cols, result.header.format, &result.failure)) {
      std::fclose(in);
      return result;
    }
    // Only the first cols bytes are the row's pixels, however large pbm_row_buffer_size made the
    // buffer.
    result.pixels.insert(result.pixels.end(), row.begin(), row.begin() + cols);
  }
  result.ok = true;
  // Must come before the close: it shows whether the reader took more than the image's own bytes.
  result.next_byte = std::fgetc(in);
  std::fclose(in);
  return result;
}

read_result read_image(const std::string &bytes) {
  return read_from(open_file_of(bytes));
}

// Turns a string of digits into the reader's form of pixels, one byte of value 0 or 1 each: "101"
// gives 1, 0, 1.
std::vector<unsigned char> px(const std::string &pixels) {
  std::vector<unsigned char> out;
  for (char c : pixels)
    out.push_back(static_cast<unsigned char>(c - '0'));
  return out;
}

// Expected pixels are all rows joined without a break. In the first case a row of 10 pixels takes
// two bytes: AA 80 gives 10101010 and 10, the other six bits being padding, and 55 40 gives
// 01010101 and 01.
TEST(PbmRead, AcceptedForms) {
  const struct {
    const char *name;
    std::string bytes;
    int cols, rows, format;
    std::string pixels;
  } cases[] = {
      {"raw", "P4\n10 2\n\xAA\x80\x55\x40"s, 10, 2, pbm_raw_format,
       "10101010100101010101"},
      {"raw padding bits set", "P4 3 2\n\xFF\xBF"s, 3, 2, pbm_raw_format, "111101"},
      {"raw comments in header", "P4#a\n#b\n 8#c\n\t2#d\n\x01\x80"s, 8, 2, pbm_raw_format,
       "0000000110000000"},
      {"raw separator is any white space", "P4\r1\f1\v\x80"s, 1, 1, pbm_raw_format, "1"},
      {"raw separator byte that looks like a raster byte", "P4 8 1 \x20"s, 8, 1,
       pbm_raw_format, "00100000"},
      {"raw CR separator, then a raster that starts with LF", "P4 8 2\r\x0A\xFF"s, 8, 2,
       pbm_raw_format, "0000101011111111"},
      // A comment runs to its line feed: a CR in it ends nothing.
      {"comment holding CR", "P1 # 9 9\r 9\n2 1 01"s, 2, 1, pbm_plain_format, "01"},
      {"raw comment after the height holding CR", "P4 8 1#\r\xFF\n\x0F"s, 8, 1,
       pbm_raw_format, "00001111"},
      {"raw leading zeros", "P4 0008 01\n\x0F"s, 8, 1, pbm_raw_format, "00001111"},
      {"raw zero height", "P4 5 0\n"s, 5, 0, pbm_raw_format, ""},
      {"raw zero height at end of input", "P4 5 0"s, 5, 0, pbm_raw_format, ""},
      {"raw zero width", "P4 0 3\n"s, 0, 3, pbm_raw_format, ""},
      {"plain", "P1\n3 2\n1 0 1\n0 1 0\n"s, 3, 2, pbm_plain_format, "101010"},
      {"plain without separators", "P1 3 2 101010"s, 3, 2, pbm_plain_format, "101010"},
      {"plain comments between pixels", "P1 # x\n3 #y\n2 1#1111\n01\n#\n0 1 0"s, 3, 2,
       pbm_plain_format, "101010"},
      {"plain all white space kinds", "P1\t2\v2\f\r1\n\t0\v1\f1"s, 2, 2, pbm_plain_format,
       "1011"},
      {"plain long run", "P1 20 1\n11110000111100001010"s, 20, 1, pbm_plain_format,
       "11110000111100001010"},
      {"plain long white space and comments before a row's last pixels",
       "P1 3 2\n1"s + std::string(100000, ' ') + "0#c\n#"s + std::string(70000, 'd') +
           "\n\t1"s + std::string(9000, '\n') + "0#x\n1 0",
       3, 2, pbm_plain_format, "101010"},
  };
  for (const auto &c : cases) {
    read_result r = read_image(c.bytes);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_EQ(r.header.cols, c.cols) << c.name;
    EXPECT_EQ(r.header.rows, c.rows) << c.name;
    EXPECT_EQ(r.header.format, c.format) << c.name;
    EXPECT_EQ(r.pixels, px(c.pixels)) << c.name;
  }
}

// The reader must stop right after the last pixel, so that images can follow one another in a
// stream. Even the line feed that ends a plain row stays unread.
TEST(PbmRead, LeavesWhatFollowsTheImageUnread) {
  const struct {
    std::string bytes;
    int next;
  } cases[] = {
      {"P4 8 1\n\x01XYZ"s, 'X'},
      {"P4 8 1\n\x01P4 8 1\n\x02"s, 'P'},
      {"P1 2 1\n01junk"s, 'j'},
      {"P1 2 1\n0 1\n"s, '\n'},
      {"P1 16 1\n1111000011110000!"s, '!'},
  };
  for (const auto &c : cases) {
    read_result r = read_image(c.bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.next_byte, c.next);
  }
}

TEST(PbmRead, RandomImagesInEveryForm) {
  std::mt19937 random(3);
  // Widths 0 to 70 meet every count of padding bits in a raw row's last byte several times, and
  // include rows without pixels.
  for (int cols = 0; cols <= 70; ++cols) {
    test_image image = random_image(random, cols, 1 + static_cast<int>(random() % 5));
    std::vector<std::string> forms = {raw_pbm(image, false), raw_pbm(image, true)};
    for (int layout = 0; layout < 4; ++layout)
      forms.push_back(plain_pbm(image, layout));
    // In a failure message, forms 0 and 1 are the raw ones and 2 to 5 are plain layouts 0 to 3.
    for (std::size_t f = 0; f < forms.size(); ++f) {
      read_result r = read_image(forms[f]);
      ASSERT_TRUE(r.ok) << "cols " << cols << " form " << f;
      EXPECT_EQ(r.pixels, image.pixels) << "cols " << cols << " form " << f;
    }
  }
}

TEST(PbmRead, Refusals) {
  for (const pbm_refusal &c : pbm_refusals) {
    // This test demands a failure, so entries of the shared table that expect no error are passed
    // over.
    if (c.error == pbm_error::none)
      continue;
    read_result r = read_image(c.input);
    ASSERT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.failure.error, c.error) << c.name;
    EXPECT_EQ(r.failure.byte, c.byte) << c.name;
    // A row of 0 in the table means that no row is expected, as real rows count from 1.
    if (c.row > 0) {
      EXPECT_EQ(r.failure.row, c.row) << c.name;
    }
  }
}

// An SVG is known by its first element, "svg", after a prolog of any
// length that the bytes looked at hold; other XML, HTML and text are not.
// The reader looks at signature_size bytes of an input that is no PBM
// image to name it.
TEST(Signature, AnSvgIsKnownByItsFirstElement) {
  auto format_of = [](const std::string &bytes) {
    return recognize_signature(reinterpret_cast<const unsigned char *>(bytes.data()),
                               bytes.size());
  };
  for (const std::string &svg : svg_documents)
    EXPECT_EQ(format_of(svg), file_format::svg) << svg;
  for (const std::string &text : signature_look_alikes)
    EXPECT_EQ(format_of(text), file_format::none) << text;
  // A comment that fills the bytes looked at but the element's first five.
  std::string comment = "<!--" + std::string(signature_size - 12, 'x') + "-->";
  // The comment takes 4 + (signature_size - 12) + 3 bytes, which is signature_size - 5. With
  // "<svg>" that makes exactly signature_size; a space in front pushes the ">" just out of sight,
  // so the element's name is not seen to end and the format must be none.
  for (const char *space : {"", " "}) {
    std::string svg = space + comment + "<svg>";
    read_result r = read_image(svg + " width=\"8\" height=\"8\"/>\n");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.failure.format, *space == '\0' ? file_format::svg : file_format::none)
        << svg.size() << " bytes to the element's name and the byte after it";
  }
}

#if !defined(_WIN32)
// The bytes, then a read error where the input would go on: a pipe that is
// empty, not at its end, and does not wait gives EAGAIN. Wherever the header
// stands, the error is reported, never taken for the end of the input; a
// zero-width image has no row to read that would find it later.
TEST(PbmRead, ReadErrorInTheHeader) {
  const std::string cases[] = {
      "", "P", "P4", "P4 #c", "P4 8", "P4 8 ", "P4 8 1", "P1 0 5", "P4 0 5", "P4 0 5#c",
  };
  for (const auto &bytes : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    // Without this flag, reading the drained pipe would wait forever, since its write end is still
    // open.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    read_result r = read_from(fdopen(fds[0], "rb"));
    // Closed only after the read: closed earlier, the pipe would report the end of the input
    // instead of EAGAIN. The read end was closed along with the stream in read_from.
    close(fds[1]);
    EXPECT_FALSE(r.ok) << bytes;
    EXPECT_EQ(r.failure.error, pbm_error::read_error) << bytes;
    EXPECT_EQ(r.failure.system_error, EAGAIN) << bytes;
  }
}
#endif

// The fourth and fifth values of a failure are its row and the number of rows: 17 and 40 read "row
// 17 of 40". Header failures leave both 0 and their messages name no row.
TEST(PbmRead, Messages) {
  const struct {
    pbm_failure failure;
    const char *text;
  } cases[] = {
      {{pbm_error::ended_early, EOF, 0, 17, 40}, "row 17 of 40: input ended early"},
      {{pbm_error::bad_raster_byte, 'x', 0, 2, 9},
       "row 2 of 9: 'x' is not a pixel (0 or 1)"},
      {{pbm_error::bad_raster_byte, 0, 0, 1, 1},
       "row 1 of 1: byte 0x00 is not a pixel (0 or 1)"},
      {{pbm_error::not_pbm, '5', 0, 0, 0, file_format::pgm},
       "not a PBM image but a PGM image"}, // the program adds its advice
      {{pbm_error::not_pbm, 'P', 0, 0, 0, file_format::bitgraph},
       "not a PBM image but already a BitGraph stream"},
      {{pbm_error::not_pbm, 'x', 0, 0, 0, file_format::none},
       "not a PBM image: it must start with P1 or P4"},
      {{pbm_error::bad_width, EOF, 0, 0, 0},
       "header: bad width: expected decimal digits, found the end of the input"},
      {{pbm_error::height_too_large, '8', 0, 0, 0},
       "header: height is larger than 2147483647"},
  };
  for (const auto &c : cases) {
    char text[256];
    pbm_describe(c.failure, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

} // namespace

// Test oracle: decodes linear timecode with libltc from raw 48 kHz mono s16le PCM on
// standard input and prints one "hh:mm:ss:ff" line per frame found.
#include <cstdio>
#include <vector>

#include <ltc.h>

int main() {
  LTCDecoder* d = ltc_decoder_create(48000 / 25, 64);
  std::vector<short> buf(4096);
  ltc_off_t pos = 0;
  size_t n;
  while ((n = std::fread(buf.data(), sizeof(short), buf.size(), stdin)) > 0) {
    ltc_decoder_write_s16(d, buf.data(), n, pos);
    pos += static_cast<ltc_off_t>(n);
    LTCFrameExt frame;
    while (ltc_decoder_read(d, &frame)) {
      SMPTETimecode t;
      ltc_frame_to_time(&t, &frame.ltc, 0);
      std::printf("%02d:%02d:%02d%c%02d\n", t.hours, t.mins, t.secs, frame.ltc.dfbit ? ';' : ':', t.frame);
    }
  }
  ltc_decoder_free(d);
  return 0;
}

// Decodes linear timecode from raw 48 kHz mono s16le samples on standard input and
// prints one line per frame: its label as HH:MM:SS:FF and the sample it starts at.
// The one argument is the video frame rate the signal belongs to.
#include <ltc.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  double fps = argc > 1 ? atof(argv[1]) : 25;
  if (fps <= 0) fps = 25;
  LTCDecoder* d = ltc_decoder_create((int)(48000 / fps), 64);
  short buf[4096];
  size_t n;
  ltc_off_t pos = 0;
  LTCFrameExt f;
  while ((n = fread(buf, sizeof buf[0], sizeof buf / sizeof buf[0], stdin)) > 0) {
    ltc_decoder_write_s16(d, buf, n, pos);
    pos += (ltc_off_t)n;
    while (ltc_decoder_read(d, &f)) {
      SMPTETimecode t;
      ltc_frame_to_time(&t, &f.ltc, 0);
      printf("%02d:%02d:%02d:%02d %lld\n", t.hours, t.mins, t.secs, t.frame, (long long)f.off_start);
    }
  }
  ltc_decoder_free(d);
  return 0;
}

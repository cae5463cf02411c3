/*
 * Turns mono float samples into a constant-bitrate MP3 in memory, using LAME. Settings come first,
 * then the samples go through in chunks, then a flush empties the encoder, and last the info frame
 * is written over the start of the output. A failed setup or chunk gives an empty result, and the
 * encoder is closed on each way out once it exists.
 */
#include <lame/lame.h>

#include <algorithm>
#include <cstring>

#include "tools/assetgen/Audio.h"

namespace assetgen::audio {

std::vector<uint8_t> encodeMp3(const std::vector<float>& samples, int kbps) {
  std::vector<uint8_t> out;
  lame_global_flags* lame = lame_init();
  if (!lame) return out;
  lame_set_in_samplerate(lame, kSampleRate);
  lame_set_out_samplerate(lame, kSampleRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, kbps);
  lame_set_VBR(lame, vbr_off);
  lame_set_quality(lame, 2);
  lame_set_bWriteVbrTag(lame, 1);  // the info frame with delay and padding, for gapless decoding
  lame_set_write_id3tag_automatic(lame, 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return out;
  }
  const int chunk = 8192;
  // Worst-case room for one chunk: 1.25 * 8192 + 7200 = 17440 bytes.
  std::vector<unsigned char> buf(size_t(1.25 * chunk + 7200));
  for (size_t at = 0; at < samples.size(); at += chunk) {
    int n = int(std::min(samples.size() - at, size_t(chunk)));
    // With one channel, both inputs take the same samples.
    int got = lame_encode_buffer_ieee_float(lame, samples.data() + at, samples.data() + at, n, buf.data(), int(buf.size()));
    if (got < 0) {
      lame_close(lame);
      return {};
    }
    out.insert(out.end(), buf.begin(), buf.begin() + got);
  }
  int got = lame_encode_flush(lame, buf.data(), int(buf.size()));
  if (got > 0) out.insert(out.end(), buf.begin(), buf.begin() + got);
  // The first frame written was a placeholder; the real info frame replaces it.
  size_t tag = lame_get_lametag_frame(lame, buf.data(), buf.size());
  if (tag > 0 && tag <= buf.size() && tag <= out.size()) std::memcpy(out.data(), buf.data(), tag);
  lame_close(lame);
  return out;
}

}  // namespace assetgen::audio

#include "design/analyser_pool.h"

#include <algorithm>

namespace design {

namespace {

constexpr size_t kBatchFrames = 1024;  // about 10 s of sound: a short tail after the decode
constexpr size_t kMaxInFlight = 8;     // batches handed out while the next one fills

}  // namespace

// A run of frames: their samples after the kWindow samples before them (zeros before the
// stream's start), so that every frame's window, and the one before the first, lies inside.
struct analyserPool::batch {
  std::vector<float> samples;
  std::vector<size_t> ends;  // where each frame's window ends in samples
  bool hasPrev = false;      // the first frame has a frame before it
  std::vector<frameValues> out;
  size_t pending = 0;  // jobs not yet done
};

analyserPool::analyserPool(musicAnalyser& an, int workers)
    : an_(an), workers_(size_t(std::max(1, workers))), filling_(std::make_unique<batch>()) {
  filling_->samples.assign(kWindow, 0.0f);
  threads_.reserve(workers_);
  for (size_t i = 0; i < workers_; ++i) threads_.emplace_back([this](std::stop_token stop) { work(stop); });
}

analyserPool::~analyserPool() = default;

int analyserPool::defaultWorkers() { return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4); }

void analyserPool::push(std::span<const float> samples) {
  batch& b = *filling_;
  b.samples.insert(b.samples.end(), samples.begin(), samples.end());
  b.ends.push_back(b.samples.size());
  an_.samplesIn += static_cast<int64_t>(samples.size());
  if (b.ends.size() == kBatchFrames) dispatch();
}

void analyserPool::finish() {
  if (!filling_->ends.empty()) dispatch();
  std::unique_lock lock(mu_);
  while (!inFlight_.empty()) appendFront(lock);
}

void analyserPool::dispatch() {
  std::unique_ptr<batch> next = std::make_unique<batch>();
  next->samples.assign(filling_->samples.end() - kWindow, filling_->samples.end());
  next->hasPrev = true;

  batch* b = filling_.get();
  const size_t n = b->ends.size();
  b->out.resize(n);
  const size_t chunk = (n + workers_ - 1) / workers_;
  std::unique_lock lock(mu_);
  for (size_t from = 0; from < n; from += chunk) {
    jobs_.push_back({b, from, std::min(n, from + chunk)});
    ++b->pending;
  }
  inFlight_.push_back(std::move(filling_));
  filling_ = std::move(next);
  wake_.notify_all();
  // Append what is done, in order; wait only when too many batches are out.
  while (!inFlight_.empty() && (inFlight_.front()->pending == 0 || inFlight_.size() > kMaxInFlight)) appendFront(lock);
}

void analyserPool::appendFront(std::unique_lock<std::mutex>& lock) {
  wake_.wait(lock, [&] { return inFlight_.front()->pending == 0; });
  std::unique_ptr<batch> done = std::move(inFlight_.front());
  inFlight_.pop_front();
  lock.unlock();
  for (const frameValues& v : done->out) an_.append(v);
  lock.lock();
}

void analyserPool::work(std::stop_token stop) {
  frameSpectrum spectra[2];
  for (;;) {
    job j;
    {
      std::unique_lock lock(mu_);
      // A stop ends the worker even with jobs left: their batches are being dropped.
      if (!wake_.wait(lock, stop, [&] { return !jobs_.empty(); }) || stop.stop_requested()) return;
      j = jobs_.front();
      jobs_.pop_front();
    }
    batch& b = *j.b;
    auto window = [&](size_t end) { return b.samples.data() + end - kWindow; };
    frameSpectrum* prev = nullptr;
    if (j.from > 0 || b.hasPrev) {
      an_.spectrum(window(j.from > 0 ? b.ends[j.from - 1] : kWindow), spectra[1]);
      prev = &spectra[1];
    }
    for (size_t i = j.from; i < j.to; ++i) {
      frameSpectrum& cur = prev == &spectra[0] ? spectra[1] : spectra[0];
      an_.spectrum(window(b.ends[i]), cur);
      b.out[i] = an_.values(cur, prev);
      prev = &cur;
    }
    std::lock_guard lock(mu_);
    if (--b.pending == 0) wake_.notify_all();
  }
}

}  // namespace design

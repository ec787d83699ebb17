// The per-file caches of analysis results (scene starts, smart-extend plans). The
// mutex is held only while the map is read, emptied or written, never during an
// analysis: two tasks may analyse the same key at once, and the later store wins.
#pragma once

#include <map>
#include <mutex>
#include <optional>

namespace media {

template <class K, class V>
class analysisCache {
 public:
  // A store that finds more than this many entries empties the cache first.
  static constexpr size_t kMax = 40;

  std::optional<V> find(const K& key) const {
    std::lock_guard lock(mu_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }

  void store(const K& key, V value) {
    std::lock_guard lock(mu_);
    if (map_.size() > kMax) map_ = {};
    map_.insert_or_assign(key, std::move(value));
  }

  size_t size() const {
    std::lock_guard lock(mu_);
    return map_.size();
  }

 private:
  mutable std::mutex mu_;
  std::map<K, V> map_;
};

}  // namespace media

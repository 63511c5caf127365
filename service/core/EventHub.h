// Fan-out of the reader's events to every page listening on /v1/events. Each listener has its
// own bounded queue; a listener that stops taking events is dropped rather than holding memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "ServiceErrors.h"

namespace idmod_service {

// Where the reader's events go: the listeners of this process, or the pipe to the service.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // `cardData` events go only to listeners that may have card data.
  virtual void Publish(const std::string& event, const std::string& dataJson, bool cardData) = 0;
};

class EventHub : public EventSink {
 public:
  static constexpr size_t kQueueLimit = 64;

  // `mayReceiveCardData`: the listener's origin is allowed (or it sent none). A new listener's
  // first event is "card-state" ({"cardPresent": ...}); one that may have card data then gets
  // the "card-read" of the card on the reader, if it was read.
  uint64_t Join(bool mayReceiveCardData);
  void Leave(uint64_t id);

  // Queues one event for every listener; `cardData` events skip listeners that may not have it.
  void Publish(const std::string& event, const std::string& dataJson, bool cardData) override;

  enum class Wait { Events, Timeout, Gone };
  // Waits up to `timeout` for events of listener `id`; moves them, already framed, into `out`.
  Wait Take(uint64_t id, std::chrono::milliseconds timeout, std::string& out);

  // A host's own read answered `card`. When that is another card than
  // the stored read (a card swapped within one poll), the stored read is dropped, so that no page
  // opened later is shown the previous holder's read.
  void HostRead(const Json& card);

  // Forgets the card on the reader without telling anyone: the reader's worker ended, and the
  // next one tells again whether a card lies there.
  void ForgetCard();

  // Wakes and ends every listener, for shutdown.
  void Close();
  size_t ListenerCount();

 private:
  struct Listener {
    bool mayReceiveCardData = false;
    bool dropped = false;
    std::deque<std::string> pending;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint64_t, Listener> listeners_;
  uint64_t nextId_ = 1;
  bool closed_ = false;
  // The card on the reader as the events told it: placed and not removed, and its read.
  bool cardPresent_ = false;
  std::string currentRead_;
  std::string currentIdentity_;  // kind and fields of the stored read
};

}  // namespace idmod_service

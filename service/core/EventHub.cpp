/*
 * Publishing frames an event once and appends it to each eligible listener's queue; Take sleeps on
 * the shared condition variable until its listener has something to drain or must end. The hub
 * also remembers whether a card is present and its last read, so a late listener starts from the
 * current state. One mutex guards queues and card state together, so a joining listener gets a
 * read either from the stored copy or from its queue, not both.
 */
#include "EventHub.h"

namespace idmod_service {

namespace {

// Who the read is of: its kind and every field; empty for text that is no read answer.
std::string IdentityOf(const Json& card) {
  if (!card.is_object() || !card.contains("kind") || !card.contains("fields")) return std::string();
  return card["kind"].dump() + card["fields"].dump();
}

// The blank line ends the event; dataJson must hold no raw line break, as only its first line gets
// the data prefix.
std::string Framed(const std::string& event, const std::string& dataJson) {
  return "event: " + event + "\ndata: " + dataJson + "\n\n";
}

}  // namespace

uint64_t EventHub::Join(bool mayReceiveCardData) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t id = nextId_++;
  Listener& listener = listeners_[id];
  listener.mayReceiveCardData = mayReceiveCardData;
  listener.pending.push_back(Framed("card-state", Json{{"cardPresent", cardPresent_}}.dump()));
  if (mayReceiveCardData && !currentRead_.empty()) listener.pending.push_back(currentRead_);
  return id;
}

void EventHub::Leave(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.erase(id);
}

void EventHub::Publish(const std::string& event, const std::string& dataJson, bool cardData) {
  std::string framed = Framed(event, dataJson);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (event == "card-placed" || event == "card-removed") {
      cardPresent_ = event == "card-placed";
      // A placed card clears the read too, so the previous card's data cannot outlive a missed
      // removal.
      currentRead_.clear();
      currentIdentity_.clear();
    } else if (event == "card-read") {
      currentRead_ = framed;
      currentIdentity_ = IdentityOf(Json::parse(dataJson, nullptr, false));
    }
    for (auto& [id, listener] : listeners_) {
      if (cardData && !listener.mayReceiveCardData) continue;
      // With 64 events waiting, the next one empties the queue and marks the listener, whose next
      // Take returns Gone.
      if (listener.pending.size() >= kQueueLimit) {
        listener.dropped = true;
        listener.pending.clear();
        continue;
      }
      listener.pending.push_back(framed);
    }
  }
  changed_.notify_all();
}

EventHub::Wait EventHub::Take(uint64_t id, std::chrono::milliseconds timeout, std::string& out) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [&] {
    // Looked up afresh at each wake-up, because Leave may erase the entry during the wait.
    auto found = listeners_.find(id);
    return closed_ || found == listeners_.end() || found->second.dropped ||
           !found->second.pending.empty();
  };
  if (!changed_.wait_for(lock, timeout, ready)) return Wait::Timeout;
  auto found = listeners_.find(id);
  if (closed_ || found == listeners_.end() || found->second.dropped) return Wait::Gone;
  for (std::string& event : found->second.pending) out += event;
  found->second.pending.clear();
  return Wait::Events;
}

void EventHub::HostRead(const Json& card) {
  const std::string identity = IdentityOf(card);
  std::lock_guard<std::mutex> lock(mutex_);
  // An equal identity keeps the stored read; a different one only clears it, and the new card is
  // neither stored nor published here.
  if (currentRead_.empty() || identity == currentIdentity_) return;
  currentRead_.clear();
  currentIdentity_.clear();
}

void EventHub::ForgetCard() {
  std::lock_guard<std::mutex> lock(mutex_);
  cardPresent_ = false;
  currentRead_.clear();
  currentIdentity_.clear();
}

void EventHub::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

size_t EventHub::ListenerCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return listeners_.size();
}

}  // namespace idmod_service

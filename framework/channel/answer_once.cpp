#include "answer_once.hpp"

#include <atomic>
#include <memory>

namespace framework {
namespace {

class OneAnswer {
 public:
  OneAnswer(HostHandle host, AnswerSink sink) : host_(std::move(host)), sink_(std::move(sink)) {}
  OneAnswer(const OneAnswer&) = delete;
  OneAnswer& operator=(const OneAnswer&) = delete;
  ~OneAnswer() {
    if (!answered_.exchange(true)) hand_over(Error{"the command ended without an answer"});
  }

  void give(Result<Json> answer) {
    if (!answered_.exchange(true)) hand_over(std::move(answer));
  }

 private:
  // On the loop thread this runs the sink at once; from another thread it queues it there. Once
  // the loop is gone nobody reads the answer.
  void hand_over(Result<Json> answer) {
    (void)post_to_event_loop(host_, [sink = std::move(sink_), answer = std::move(answer)]() mutable {
      sink(std::move(answer));
    });
  }

  HostHandle host_;
  AnswerSink sink_;
  std::atomic<bool> answered_{false};
};

}  // namespace

InvokeResponder answer_once(HostHandle host, AnswerSink sink) {
  auto once = std::make_shared<OneAnswer>(std::move(host), std::move(sink));
  return [once](Result<Json> answer) { once->give(std::move(answer)); };
}

}  // namespace framework

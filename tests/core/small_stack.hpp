// Runs test code on a thread with a small stack, as evaluation workers may have.
#pragma once

#include <gtest/gtest.h>
#include <mpfr.h>
#include <pthread.h>

#include <exception>
#include <functional>

namespace tallora {

#if defined(__SANITIZE_ADDRESS__)
#define TALLORA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLORA_TEST_ASAN 1
#endif
#endif

// The engine promises 512 KiB; AddressSanitizer's redzones make every frame several times larger.
#ifdef TALLORA_TEST_ASAN
inline constexpr std::size_t SMALL_STACK_BYTES = 2048 * 1024;
#else
inline constexpr std::size_t SMALL_STACK_BYTES = 512 * 1024;
#endif

/// Runs `body` on a new thread with a SMALL_STACK_BYTES stack and waits for it; an escaping exception fails the test.
inline void run_on_small_stack(const std::function<void()>& body) {
  struct Job {
    const std::function<void()>* body;
    std::exception_ptr error;
  } job{&body, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, SMALL_STACK_BYTES);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        try {
          (*j->body)();
        } catch (...) {
          j->error = std::current_exception();
        }
        mpfr_free_cache();  // MPFR keeps constants per thread until told to drop them
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(created, 0);
  pthread_join(thread, nullptr);
  if (job.error) {
    try {
      std::rethrow_exception(job.error);
    } catch (const std::exception& e) {
      FAIL() << "exception on the small stack: " << e.what();
    }
  }
}

}  // namespace tallora

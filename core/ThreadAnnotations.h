// Which lock guards which field, and what a function needs held, said so that a compiler
// that can check it does: clang's thread-safety analysis (-Wthread-safety) reads these
// attributes; every other compiler (gcc, mingw's) gets nothing from them.
//
//   CAPABILITY(name)      a record that is a lock
//   GUARDED_BY(lock)      a field read or written only with `lock` held
//   REQUIRES(lock)        a function called only with `lock` held, which it leaves held
//   ACQUIRE(lock)         a function that returns with `lock` held, not held on entry
//   RELEASE(lock)         a function that returns with `lock` released, held on entry
//   EXCLUDES(lock)        a function called only without `lock` (it takes it itself)
//   NO_THREAD_SAFETY_ANALYSIS  a function the analysis does not look into: the lock's
//                         own wrappers, which call the platform
#pragma once

#if defined(__clang__) && defined(__has_attribute)
#if __has_attribute(guarded_by)
#define VELLOMAR_THREAD_ATTRIBUTE(x) __attribute__((x))
#endif
#endif
#ifndef VELLOMAR_THREAD_ATTRIBUTE
#define VELLOMAR_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(name) VELLOMAR_THREAD_ATTRIBUTE(capability(name))
#define GUARDED_BY(lock) VELLOMAR_THREAD_ATTRIBUTE(guarded_by(lock))
#define REQUIRES(...) VELLOMAR_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VELLOMAR_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VELLOMAR_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) VELLOMAR_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS VELLOMAR_THREAD_ATTRIBUTE(no_thread_safety_analysis)

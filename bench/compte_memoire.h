#pragma once
// Included by one file of a benchmark program: every allocation of the process is counted (g_enCours
// bytes in use, g_pic the most since it was last set), Qt's strings included, as they do not go through
// operator new. Under a sanitizer, which owns malloc, nothing is counted (kMemoireComptee false).

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_enCours{0};
std::atomic<long long> g_pic{0};

void compter(void* p) {
    if (!p) return;
    const long long n =
        g_enCours.fetch_add((long long)malloc_usable_size(p)) + (long long)malloc_usable_size(p);
    long long pic = g_pic.load();
    while (n > pic && !g_pic.compare_exchange_weak(pic, n)) {
    }
}
void decompter(void* p) {
    if (p) g_enCours.fetch_sub((long long)malloc_usable_size(p));
}
} // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    compter(p);
    return p;
}
void* calloc(size_t a, size_t b) {
    void* p = __libc_calloc(a, b);
    compter(p);
    return p;
}
void* realloc(void* old, size_t n) {
    decompter(old);
    void* p = __libc_realloc(old, n);
    // A failed realloc leaves the old block where it was.
    compter(p ? p : (n ? old : nullptr));
    return p;
}
void free(void* p) {
    decompter(p);
    __libc_free(p);
}
void* memalign(size_t a, size_t n) {
    void* p = __libc_memalign(a, n);
    compter(p);
    return p;
}
void* aligned_alloc(size_t a, size_t n) {
    return memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
    void* p = memalign(a, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
constexpr bool kMemoireComptee = true;
#else
namespace {
std::atomic<long long> g_enCours{0};
std::atomic<long long> g_pic{0};
} // namespace
constexpr bool kMemoireComptee = false;
#endif

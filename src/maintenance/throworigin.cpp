// Remembers where each exception was thrown. Every throw of the process,
// in our code and in the libraries, goes through __cxa_throw; defining it in
// the program puts this function in front of the C++ run time's, which it
// then calls. Only program counters are recorded here: naming them is left
// to the error handler, which needs them rarely.
#include "throworigin.h"

#include <dlfcn.h>
#include <typeinfo>
#include <unwind.h>

namespace {

constexpr int kMaxFrames = 128;

struct ThrowOrigin {
    std::uintptr_t pcs[kMaxFrames];
    int count = 0;
};

thread_local ThrowOrigin tOrigin;

_Unwind_Reason_Code collect(struct _Unwind_Context *context, void *data)
{
    auto *origin = static_cast<ThrowOrigin *>(data);
    int beforeInstruction = 0;
    std::uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (pc == 0)
        return _URC_END_OF_STACK;
    if (!beforeInstruction)
        --pc;  // a return address: name the call, not the instruction after it
    origin->pcs[origin->count++] = pc;
    return origin->count < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

using CxaThrow = void (*)(void *, std::type_info *, void (*)(void *));

} // namespace

extern "C" __attribute__((noreturn)) void __cxa_throw(void *object, std::type_info *type,
                                                      void (*destructor)(void *))
{
    tOrigin.count = 0;
    _Unwind_Backtrace(collect, &tOrigin);
    static const auto next = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    next(object, type, destructor);
    __builtin_unreachable();
}

namespace throworigin {

int recorded(std::uintptr_t *out, int capacity)
{
    int n = tOrigin.count < capacity ? tOrigin.count : capacity;
    for (int i = 0; i < n; ++i)
        out[i] = tOrigin.pcs[i];
    return n;
}

int capacity()
{
    return kMaxFrames;
}

} // namespace throworigin

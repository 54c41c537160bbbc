#pragma once
// Makes file modes bind this thread as they bind a user: without the capabilities that let root
// read and write past them. Nothing changes for a user without them. Restored when it goes.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelvo::test {

class WithoutFileOverride {
public:
    WithoutFileOverride() { set(false); }
    ~WithoutFileOverride() { set(true); }
    WithoutFileOverride(const WithoutFileOverride &) = delete;
    WithoutFileOverride &operator=(const WithoutFileOverride &) = delete;

private:
    static void set(bool effective)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            auto &word = data[capability / 32];
            const unsigned bit = 1u << (capability % 32);
            if (effective)
                word.effective |= word.permitted & bit;
            else
                word.effective &= ~bit;
        }
        ::syscall(SYS_capset, &header, data);
    }
};

} // namespace zelvo::test

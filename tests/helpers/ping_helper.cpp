// A stand-in for the system's ping as it runs once its privileges rose at
// its exec (file capabilities): the kernel has dropped the parent-death
// signal its starter set, so only its output can end it. Like ping, it
// writes a reply line every 100 ms and goes on when a write fails; it never
// waits with signals unblocked, so a SIGPIPE it was given blocked stays so.
// Its one argument names a file to which it appends its process id once
// its death signal is gone.
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, 0);
    if (argc > 1) {
        if (std::FILE* pids = std::fopen(argv[1], "a")) {
            std::fprintf(pids, "%d\n", int(::getpid()));
            std::fclose(pids);
        }
    }
    static const char line[] = "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.05 ms\n";
    for (;;) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, sizeof line - 1);
        ::usleep(100 * 1000);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of bench_device's exchanges: the same commands written to the simulator's port and each
// answer read until the next prompt, by a loop of plain system calls, as the tool's port settings make
// the line (raw, 8 bits). Prints its wall and CPU time per exchange.
// Usage: bareloop PORT COMMAND COUNT LANDMARK (a text of the answer, before its prompt)

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double seconds(clockid_t clock)
{
    struct timespec spec;
    clock_gettime(clock, &spec);
    return (double)spec.tv_sec + (double)spec.tv_nsec / 1e9;
}

// Reads until the answer's landmark and the prompt after it have come; what follows stays for the next.
static int readAnswer(int fd, const char *landmark, char *buffer, size_t size, size_t *held)
{
    for (;;) {
        buffer[*held] = '\0';
        const char *found = strstr(buffer, landmark);
        const char *at = found ? strstr(found, "$ ") : NULL;
        if (at) {
            const size_t used = (size_t)(at - buffer) + 2;
            memmove(buffer, buffer + used, *held - used);
            *held -= used;
            return 0;
        }
        struct pollfd watched = { fd, POLLIN, 0 };
        if (poll(&watched, 1, 5000) <= 0)
            return -1;
        const ssize_t got = read(fd, buffer + *held, size - 1 - *held);
        if (got <= 0)
            return -1;
        *held += (size_t)got;
    }
}

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: bareloop PORT COMMAND COUNT LANDMARK\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    struct termios settings;
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, B115200);
    tcsetattr(fd, TCSANOW, &settings);
    char command[256];
    snprintf(command, sizeof command, "\r\n%s\r\n", argv[2]);
    const size_t length = strlen(command);
    const int count = atoi(argv[3]);
    static char buffer[65536];
    size_t held = 0;
    const double wallBefore = seconds(CLOCK_MONOTONIC), cpuBefore = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < count; ++i) {
        if (write(fd, command, length) != (ssize_t)length || readAnswer(fd, argv[4], buffer, sizeof buffer, &held)) {
            fprintf(stderr, "bareloop: exchange %d failed\n", i);
            return 1;
        }
    }
    const double wall = seconds(CLOCK_MONOTONIC) - wallBefore, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    printf("%.6f %.6f\n", wall * 1e3 / count, cpu * 1e3 / count);
    return 0;
}

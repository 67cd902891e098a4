#include "Deployment.h"
#include "Fixture.h"
#include "Options.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // The deployment ends with whoever started it, so a crashed test leaves no server behind
    // (holding its output pipe); a parent already gone before the signal was armed counts too.
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        return 1;
    ots::Options options;
    try {
        options = ots::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "orvanta-testserver: " << e.what() << "\n" << ots::usage() << "\n";
        return 2;
    }
    try {
        ots::Deployment deployment(ots::loadFixture(options.fixture), options);
        int port = deployment.bind();
        std::printf("listening on %s://%s:%d\n", deployment.secure() ? "https" : "http",
                    options.host.c_str(), port);
        std::fflush(stdout);
        deployment.run();
    } catch (const ots::FixtureError& e) {
        std::cerr << "orvanta-testserver: bad fixture: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "orvanta-testserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Replays a fuzz corpus: every regular file named on the command line, or
// found directly inside a folder named there, is fed once to the target.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int RunFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        fprintf(stderr, "replay: cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    // A heap copy of exactly the file's size lets ASan catch any read past it.
    uint8_t* exact = new uint8_t[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), exact);
    LLVMFuzzerTestOneInput(exact, bytes.size());
    delete[] exact;
    return 0;
}

int main(int argc, char** argv)
{
    int files = 0, failures = 0;
    for (int i = 1; i < argc; i++) {
        struct stat st;
        if (stat(argv[i], &st) != 0) {
            fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
        if (S_ISDIR(st.st_mode)) {
            DIR* d = opendir(argv[i]);
            while (struct dirent* e = d ? readdir(d) : nullptr) {
                std::string p = std::string(argv[i]) + "/" + e->d_name;
                if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                    failures += RunFile(p);
                    files++;
                }
            }
            if (d) closedir(d);
        } else {
            failures += RunFile(argv[i]);
            files++;
        }
    }
    printf("replayed %d inputs\n", files);
    if (files == 0) {
        fprintf(stderr, "replay: empty corpus\n");
        return 1;
    }
    return failures ? 1 : 0;
}

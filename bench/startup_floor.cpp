// The cheapest way to do what start-up must do before the first photo shows,
// as a process of its own: list the folder with one status per entry, read
// the backup file's bytes (raw reads into one reused buffer), and decode one
// photo at full size with libjpeg.
//
//   startup_floor <folder> <backup file> <photo>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

bool StatWalk(const char* folder) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    struct stat status;
    while (dirent* entry = readdir(dir)) fstatat(dirfd(dir), entry->d_name, &status, 0);
    closedir(dir);
    return true;
}

bool ReadBytes(const char* path, std::vector<unsigned char>& buffer, std::vector<unsigned char>* whole) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    for (;;) {
        ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        if (whole) whole->insert(whole->end(), buffer.begin(), buffer.begin() + n);
    }
    close(fd);
    return true;
}

bool Decode(const std::vector<unsigned char>& jpeg) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> pixels(std::size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::vector<unsigned char> buffer(1 << 20);
    std::vector<unsigned char> photo;
    if (!StatWalk(argv[1]) || !ReadBytes(argv[2], buffer, nullptr) || !ReadBytes(argv[3], buffer, &photo)) return 1;
    return Decode(photo) ? 0 : 1;
}

// The writer from the command line for the benchmarks (the same code as "vkzip create").
int VkzipCreate(int argc, char** argv);

int main(int argc, char** argv) {
    return VkzipCreate(argc, argv);
}

volume 101
link -129

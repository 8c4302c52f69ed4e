state 2
visible 1
message Hello <b>there</b>
volume 80
log boot
poll take 2
poll message next
poll connected 0

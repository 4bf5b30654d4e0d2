% ifelse_tag.m: the label of a thread-count setting in the peer table.
function tag = ifelse_tag(threads)
  if strcmp(threads, '1')
    tag = '1thread';
  else
    tag = 'threads';
  end
end

unit Tail;
interface
implementation
end.
Anything   after the end  ' is not Pascal {
   and passes   through.

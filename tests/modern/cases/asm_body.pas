procedure Fast; assembler;
asm
    mov eax,  1   { keep }   
   
@End:
      ret
end;

begin
  asm
  nop
  end;
end.

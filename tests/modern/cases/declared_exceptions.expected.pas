begin
  try
    x;
  except
    on e: Exception do writeln(E.Message);
    on Exception do;
  end;
end.

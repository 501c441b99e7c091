-- The vendor portal's own records: supplier connection requests and mobile-money payments of
-- orders. The portal (service role) writes both; a pharmacy reads its branches' connection
-- requests through the portal and never sees payments directly.

-- The wallet number the pharmacy shared with an order at checkout.
alter table public.orders add column buyer_msisdn text;

-- A supplier asks a branch to trade with it; the branch's account approves or rejects.
create table public.supplier_connections (
  id uuid primary key default gen_random_uuid(),
  supplier_id uuid not null references public.accounts (id) on delete cascade,
  branch_id uuid not null references public.branches (id) on delete cascade,
  status text not null default 'pending' check (status in ('pending', 'approved', 'rejected')),
  requested_at timestamptz not null default now(),
  answered_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (supplier_id, branch_id)
);
create index supplier_connections_branch_idx on public.supplier_connections (branch_id);

-- One attempt to pay an order. At most one attempt per order is live (waiting or paid): the
-- index below is what makes a second charge of one order impossible, whatever the callers do.
create table public.payments (
  id uuid primary key default gen_random_uuid(),
  order_id uuid not null references public.orders (id) on delete cascade,
  msisdn text not null,
  amount numeric not null,
  currency text not null,
  status text not null check (status in ('pending', 'completed', 'failed')),
  reference text,
  message text,
  settles_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index payments_one_live_per_order on public.payments (order_id)
  where status in ('pending', 'completed');
create index payments_pending_idx on public.payments (settles_at) where status = 'pending';

create trigger stamp_updated_at before insert or update on public.supplier_connections
  for each row execute function public.stamp_updated_at();
create trigger stamp_updated_at before insert or update on public.payments
  for each row execute function public.stamp_updated_at();

revoke all on public.supplier_connections, public.payments from anon, authenticated;
grant all on public.supplier_connections, public.payments to service_role;
grant select on public.supplier_connections to authenticated;

alter table public.supplier_connections enable row level security;
alter table public.payments enable row level security;

create policy supplier_connections_read_own on public.supplier_connections for select
  to authenticated
  using (branch_id in (select app_private.my_branch_ids())
         or supplier_id in (select app_private.my_supplier_account_ids()));
